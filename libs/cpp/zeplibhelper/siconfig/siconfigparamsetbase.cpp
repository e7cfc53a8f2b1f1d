// SIConfigParamSetBase and SIConfigParamBase: what the readers' sets and parameters share.

#include <zeplibhelper/siconfigparambase.h>
#include <zeplibhelper/siconfigparamsetbase.h>

#include <utility>

#include "setwalk.h"

namespace Zeplibhelper400 {

using Dunlib400::SIArray;
using Dunlib400::SWCharString;

// The bag arrives by move, so the set keeps its own reference, and names are gathered from it on
// request.
SIConfigParamSetBase::SIConfigParamSetBase(WireObjectPtr setBag, const SWCharString& setName,
                                           SIConfigHelper::EdgeType edgeType)
    : m_setBag(std::move(setBag)), m_setName(setName), m_edgeType(edgeType) {}

SIConfigParamSetBase::~SIConfigParamSetBase() = default;

// The result is true whatever the walk finds, so a caller has to look at names to learn that a set
// is empty.
bool SIConfigParamSetBase::getParamList(SIArray<SWCharString>& names) const {
  detail::siconfig::CollectParamNames(m_setBag.get(), names);
  return true;
}

SIConfigParamBase::SIConfigParamBase(const SWCharString& name, WireObjectPtr paramBag)
    : m_name(name), m_paramBag(std::move(paramBag)) {}

SIConfigParamBase::~SIConfigParamBase() = default;

// A null bag counts as having no value. Otherwise only the presence of the property is asked, so
// true does not promise that a typed read will succeed.
bool SIConfigParamBase::hasValue() const {
  return m_paramBag && m_paramBag->isExistingPropName(detail::siconfig::kValue);
}

}  // namespace Zeplibhelper400
