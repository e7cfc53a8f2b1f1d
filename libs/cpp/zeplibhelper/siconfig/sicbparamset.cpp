// SICBParamSet: the parameters of one declared set, and the merge that writes them.

#include <zeplibhelper/sicbparamset.h>

#include <map>

#include <zeplibhelper/sicbparam.h>

#include "paramlookup.h"
#include "siconfiglayout.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {

using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;

// The elements 1 .. SI_TOTAL of a set bag by SI_NAME, the first of a name.
std::map<SWCharString, int32_t> ElementsByName(const CWireObject& setBag, const layout::NumberedList& list) {
  std::map<SWCharString, int32_t> elements;
  for (const layout::ListElement& element : list.elements) {
    layout::ConstBagPtr param = layout::NestedBag(setBag, element.id);
    std::optional<SWCharString> name = param ? layout::ReadText(*param, layout::kName) : std::nullopt;
    if (name) elements.emplace(*name, element.id);
  }
  return elements;
}

}  // namespace

SICBParamSet::SICBParamSet(const SWCharString& name, SIConfigHelper::EdgeType edgeType)
    : m_name(name), m_edgeType(edgeType) {}

SICBParamSet::~SICBParamSet() = default;

SICBLongParam& SICBParamSet::setLongParam(const SWCharString& name, int32_t value) {
  Lock lock(m_monitor);
  SICBLongParam& param = layout::FindOrCreateParam<SICBLongParam>(m_params, name);
  param.setValue(value);
  return param;
}

SICBLongParam& SICBParamSet::setLongParam(const SWCharString& name, int32_t value, int32_t defaultValue) {
  SICBLongParam& param = setLongParam(name, value);
  param.setDefaultValue(defaultValue);
  return param;
}

SICBDoubleParam& SICBParamSet::setDoubleParam(const SWCharString& name, double value) {
  Lock lock(m_monitor);
  SICBDoubleParam& param = layout::FindOrCreateParam<SICBDoubleParam>(m_params, name);
  param.setValue(value);
  return param;
}

SICBDoubleParam& SICBParamSet::setDoubleParam(const SWCharString& name, double value, double defaultValue) {
  SICBDoubleParam& param = setDoubleParam(name, value);
  param.setDefaultValue(defaultValue);
  return param;
}

SICBStringParam& SICBParamSet::setStringParam(const SWCharString& name, const SWCharString& value) {
  Lock lock(m_monitor);
  SICBStringParam& param = layout::FindOrCreateParam<SICBStringParam>(m_params, name);
  param.setValue(value);
  return param;
}

SICBStringParam& SICBParamSet::setStringParam(const SWCharString& name, const SWCharString& value,
                                              const SWCharString& defaultValue) {
  SICBStringParam& param = setStringParam(name, value);
  param.setDefaultValue(defaultValue);
  return param;
}

SICBParamSetParam& SICBParamSet::setParamSetParam(const SWCharString& name) {
  Lock lock(m_monitor);
  return layout::FindOrCreateParam<SICBParamSetParam>(m_params, name);
}

bool SICBParamSet::toPropertyBag(CWireObject& setBag) const {
  Lock lock(m_monitor);
  const layout::NumberedList existing = layout::ReadNumberedList(setBag);
  const std::map<SWCharString, int32_t> byName = ElementsByName(setBag, existing);
  int64_t count = existing.count;
  for (const Dunlib400::CSmartRefCountPtr<SICBParam>& param : m_params) {
    layout::BagPtr element;
    if (auto known = byName.find(param->getName()); known != byName.end()) {
      element = layout::WritableBag(setBag, known->second);
    } else if (std::optional<int32_t> id = layout::ElementId(++count)) {
      element = layout::FreshBag(setBag, *id);
    }
    if (!element || !param->addToPropertyBag(*element)) return false;
  }
  return layout::WriteLong(setBag, layout::kTotal, static_cast<int32_t>(count));
}

}  // namespace Zeplibhelper400
