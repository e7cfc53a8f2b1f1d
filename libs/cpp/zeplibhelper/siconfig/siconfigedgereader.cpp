// SIConfigEdgeReader: edge arrays, their ids and names, and the id maps.

#include <zeplibhelper/siconfigedgereader.h>

#include <utility>

#include <zeplibhelper/yorvsimplefactory2.h>

#include "edgewalk.h"

namespace Zeplibhelper400 {

using Dunlib400::SIArray;
using Dunlib400::SWCharString;
using SIConfigHelper::EdgeType;

SIConfigEdgeReader::SIConfigEdgeReader(WireObjectPtr services, WireObjectPtr container,
                                       SIConfigBuilderHelper* mapSource)
    : m_services(std::move(services)), m_container(std::move(container)), m_mapSource(mapSource) {
  // Both calls need m_mapSource, which the initializers have set by now. A null source leaves all
  // four maps empty.
  initServiceMaps();
  initContainerMaps();
}

// Delegates with empty arrays and the factory as map source, so the id maps are filled before the
// arrays are fetched. A null factory gives a reader with no arrays and no names.
SIConfigEdgeReader::SIConfigEdgeReader(YORVSimpleFactory2* factory) : SIConfigEdgeReader({}, {}, factory) {
  // A delegating constructor cannot initialize members itself, so the factory is stored here.
  m_factory = factory;
  if (!factory) return;
  bool unused = false;
  // Fills both arrays in one call. The last argument is an output this class has no use for.
  factory->getConfigInfo(false, m_services, m_container, unused);
}

SIConfigEdgeReader::~SIConfigEdgeReader() = default;

// A reader made from bags has no factory to compare with and is never stale.
bool SIConfigEdgeReader::isConfigStale() const { return m_factory && m_factory->isConfigStale(); }

void SIConfigEdgeReader::initServiceMaps() {
  // A map that already has entries is not fetched again, so a repeated call is cheap.
  if (m_mapSource && m_serviceIdToName.empty())
    m_mapSource->getParentServiceNameAndIdMaps(m_serviceIdToName, m_serviceNameToId);
}

void SIConfigEdgeReader::initContainerMaps() {
  if (m_mapSource && m_containerIdToName.empty())
    m_mapSource->getParentContainerNameAndIdMaps(m_containerIdToName, m_containerNameToId);
}

const SIConfigEdgeReader::WireObjectPtr& SIConfigEdgeReader::edges(EdgeType side) const {
  // Every side other than CONTAINER_EDGE, NESTED_SET included, reads the services.
  return side == SIConfigHelper::CONTAINER_EDGE ? m_container : m_services;
}

const SIConfigEdgeReader::IdToNameMap& SIConfigEdgeReader::idToName(EdgeType side) const {
  return side == SIConfigHelper::CONTAINER_EDGE ? m_containerIdToName : m_serviceIdToName;
}

bool SIConfigEdgeReader::getIds(EdgeType side, std::vector<int32_t>& ids) const {
  detail::siconfig::CollectEdgeIds(edges(side).get(), ids);
  // True even if there are no edges, so callers must look at ids to learn whether any were found.
  return true;
}

// Translates the ids of one side into names, using maps fetched from the source now and not the
// ones stored at construction.
bool SIConfigEdgeReader::getNames(EdgeType side, SIArray<SWCharString>& names) const {
  std::vector<int32_t> ids;
  getIds(side, ids);
  // Without ids or a source there is nothing to translate. That is a success, and names stays as
  // passed in.
  if (ids.empty() || !m_mapSource) return true;
  IdToNameMap idToName;
  NameToIdMap nameToId;
  if (side == SIConfigHelper::CONTAINER_EDGE)
    m_mapSource->getParentContainerNameAndIdMaps(idToName, nameToId);
  else
    m_mapSource->getParentServiceNameAndIdMaps(idToName, nameToId);
  for (int32_t id : ids) {
    auto named = idToName.find(id);
    // An id without a name is left out. Ids 1, 2 and 3 with names for 1 and 3 add two names, so
    // names and ids must not be paired by position.
    if (named != idToName.end()) names.push_back(named->second);
  }
  return true;
}

bool SIConfigEdgeReader::getServiceIds(std::vector<int32_t>& ids) const {
  return getIds(SIConfigHelper::SERVICE_EDGE, ids);
}

bool SIConfigEdgeReader::getContainerIds(std::vector<int32_t>& ids) const {
  return getIds(SIConfigHelper::CONTAINER_EDGE, ids);
}

bool SIConfigEdgeReader::getServiceNames(SIArray<SWCharString>& names) const {
  return getNames(SIConfigHelper::SERVICE_EDGE, names);
}

bool SIConfigEdgeReader::getContainerNames(SIArray<SWCharString>& names) const {
  return getNames(SIConfigHelper::CONTAINER_EDGE, names);
}

}  // namespace Zeplibhelper400
