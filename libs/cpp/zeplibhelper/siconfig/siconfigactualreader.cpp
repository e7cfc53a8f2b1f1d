// SIConfigActualReader: the actual sets of a server's edge arrays.

#include <zeplibhelper/siconfigactualreader.h>

#include <utility>

#include "edgewalk.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;

// With no map source the id maps stay empty, so getServiceNames and getContainerNames add no
// names. Ids can still be read.
SIConfigActualReader::SIConfigActualReader(WireObjectPtr services, WireObjectPtr container)
    : SIConfigEdgeReader(std::move(services), std::move(container), nullptr) {}

// The map source fills the id maps during construction and is asked again by the name getters.
SIConfigActualReader::SIConfigActualReader(WireObjectPtr services, WireObjectPtr container, SIConfigBuilderHelper& mapSource)
    : SIConfigEdgeReader(std::move(services), std::move(container), &mapSource) {}

SIConfigActualReader::SIConfigActualReader(YORVSimpleFactory2* factory) : SIConfigEdgeReader(factory) {}

SIConfigActualReader::~SIConfigActualReader() = default;

// Builds a new reader, whose constructor fetches the edge arrays from the factory again. This
// reader keeps the arrays it has, so sets already handed out are not refreshed. A reader made from
// bags has no factory and gets null.
CSmartRefCountPtr<SIConfigActualReader> SIConfigActualReader::getUpdatedConfigActualInfo() const {
  return factory() ? CSmartRefCountPtr<SIConfigActualReader>(new SIConfigActualReader(factory())) : nullptr;
}

CSmartRefCountPtr<SICARParamSet> SIConfigActualReader::getServiceParams(int32_t id) const {
  // The edge type selects the array to search, as the same id may occur on both sides.
  return findParamSet<SICARParamSet>(SIConfigHelper::SERVICE_EDGE, id);
}

CSmartRefCountPtr<SICARParamSet> SIConfigActualReader::getContainerParams(int32_t id) const {
  return findParamSet<SICARParamSet>(SIConfigHelper::CONTAINER_EDGE, id);
}

CSmartRefCountPtr<SICARParamSet> SIConfigActualReader::getServiceParams(const SWCharString& name) const {
  // A name is searched among the services alone, and getContainerParams does the same for
  // containers.
  return findParamSet<SICARParamSet>(SIConfigHelper::SERVICE_EDGE, name);
}

CSmartRefCountPtr<SICARParamSet> SIConfigActualReader::getContainerParams(const SWCharString& name) const {
  return findParamSet<SICARParamSet>(SIConfigHelper::CONTAINER_EDGE, name);
}

}  // namespace Zeplibhelper400
