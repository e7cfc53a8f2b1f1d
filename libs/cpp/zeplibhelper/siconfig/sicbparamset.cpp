// SICBParamSet: the parameters of one declared set, and the merge that writes them.

#include <zeplibhelper/sicbparamset.h>

#include <zeplibhelper/sicbparam.h>

#include "builderwrite.h"
#include "paramlookup.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {
using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;
}  // namespace

SICBParamSet::SICBParamSet(const SWCharString& name, SIConfigHelper::EdgeType edgeType)
    : m_name(name), m_edgeType(edgeType) {}

SICBParamSet::~SICBParamSet() = default;

SICBLongParam& SICBParamSet::setLongParam(const SWCharString& name, int32_t value) {
  // Covers both the lookup in m_params and the new value, so toPropertyBag does not meet a
  // parameter this call created before it has its value.
  Lock lock(m_monitor);
  SICBLongParam& param = layout::FindOrCreateParam<SICBLongParam>(m_params, name);
  // setValue takes the parameter's own monitor as well, in the order set first, then parameter.
  param.setValue(value);
  return param;
}

SICBLongParam& SICBParamSet::setLongParam(const SWCharString& name, int32_t value, int32_t defaultValue) {
  // The three-argument form reuses the shorter one, which takes and releases the set's monitor.
  // The default is then stored under the parameter's own monitor.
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
  // As with longs, leaving out the default leaves one set by an earlier call in force, because the
  // shorter form touches the value alone.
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

// There is no value to pass: the caller fills the nested set through the returned parameter.
SICBParamSetParam& SICBParamSet::setParamSetParam(const SWCharString& name) {
  Lock lock(m_monitor);
  return layout::FindOrCreateParam<SICBParamSetParam>(m_params, name);
}

bool SICBParamSet::toPropertyBag(CWireObject& setBag) const {
  // Held for the whole merge, so m_params cannot change while it is walked. Each parameter locks
  // itself in addToPropertyBag.
  Lock lock(m_monitor);
  // The parameters go into the caller's bag by a merge. The lambda writes one parameter into its
  // element, and a refused write comes back from it as false.
  return layout::MergeParams(
      setBag, m_params, [](const SICBParam& param, CWireObject& element) { return param.addToPropertyBag(element); });
}

}  // namespace Zeplibhelper400
