// SIConfigReader: the desired sets of a server's edge arrays.

#include <zeplibhelper/siconfigreader.h>

#include <utility>

#include "edgewalk.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;

// Passes no map source to the base, where the next constructor passes the address of the caller's
// helper.
SIConfigReader::SIConfigReader(WireObjectPtr services, WireObjectPtr container)
    : SIConfigEdgeReader(std::move(services), std::move(container), nullptr) {}

SIConfigReader::SIConfigReader(WireObjectPtr services, WireObjectPtr container, SIConfigBuilderHelper& mapSource)
    : SIConfigEdgeReader(std::move(services), std::move(container), &mapSource) {}

SIConfigReader::SIConfigReader(YORVSimpleFactory2* factory) : SIConfigEdgeReader(factory) {}

SIConfigReader::~SIConfigReader() = default;

// Leaves this reader as it is and builds a second one from the same factory. Without a factory
// there is nothing to read again from, so the result is null and callers must test it.
CSmartRefCountPtr<SIConfigReader> SIConfigReader::getUpdatedConfigInfo() const {
  return factory() ? CSmartRefCountPtr<SIConfigReader>(new SIConfigReader(factory())) : nullptr;
}

// The edge type selects which of the two arrays is searched, and the argument's type selects the
// key: a number here, a name in the later overloads. The search itself is shared.
CSmartRefCountPtr<SICRParamSet> SIConfigReader::getServiceParams(int32_t id) const {
  return findParamSet<SICRParamSet>(SIConfigHelper::SERVICE_EDGE, id);
}

CSmartRefCountPtr<SICRParamSet> SIConfigReader::getContainerParams(int32_t id) const {
  return findParamSet<SICRParamSet>(SIConfigHelper::CONTAINER_EDGE, id);
}

CSmartRefCountPtr<SICRParamSet> SIConfigReader::getServiceParams(const SWCharString& name) const {
  return findParamSet<SICRParamSet>(SIConfigHelper::SERVICE_EDGE, name);
}

CSmartRefCountPtr<SICRParamSet> SIConfigReader::getContainerParams(const SWCharString& name) const {
  return findParamSet<SICRParamSet>(SIConfigHelper::CONTAINER_EDGE, name);
}

}  // namespace Zeplibhelper400
