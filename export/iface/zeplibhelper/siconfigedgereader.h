#ifndef ZEPLIBHELPER_SICONFIGEDGEREADER_H
#define ZEPLIBHELPER_SICONFIGEDGEREADER_H

// SIConfigEdgeReader: what the desired and the actual readers
// (SIConfigReader, SIConfigActualReader) share: the two edge arrays of a
// server object (SI_HOSTED_SERVICES and SI_CONFIGURED_CONTAINERS, either may
// be null), the source of the id and name maps of their objects, and the
// maps themselves.
//
// The maps come from an SIConfigBuilderHelper (the configurable server
// factory is one): filled once at construction, and asked again by the name
// lists. A reader built from two bags alone has no map source and empty maps.
//
// Ids: the SI_ID of every edge bag, in list order; an element that is not a
// bag, and the numbers the list lacks (once per call), are reported. Names:
// the names the map source gives those ids now, skipping ids it does not
// know; nothing without a map source. Both append and return true.
//
// Thread safety: none. One reader is used by one thread at a time; copies
// share the bags.

#include <cstdint>
#include <vector>

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/siconfigbuilderhelper.h>
#include <zeplibhelper/siconfigedgetype.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class YORVSimpleFactory2;

class SIConfigEdgeReader : public Dunlib400::CRefCount {
 public:
  using WireObjectPtr = Dunlib400::CSmartRefCountPtr<const CWireObject>;
  using IdToNameMap = SIConfigBuilderHelper::IdToNameMap;
  using NameToIdMap = SIConfigBuilderHelper::NameToIdMap;

  bool getServiceIds(std::vector<int32_t>& ids) const;
  bool getContainerIds(std::vector<int32_t>& ids) const;
  bool getServiceNames(Dunlib400::SIArray<Dunlib400::SWCharString>& names) const;
  bool getContainerNames(Dunlib400::SIArray<Dunlib400::SWCharString>& names) const;
  // Whether the factory has taken configuration changes since it started;
  // false for a reader without a factory.
  bool isConfigStale() const;

 protected:
  // mapSource (not owned, may be null) must outlive the reader.
  SIConfigEdgeReader(WireObjectPtr services, WireObjectPtr container, SIConfigBuilderHelper* mapSource);
  // The edge arrays (copies, YORVSimpleFactory2::getConfigInfo) and the maps
  // of the factory (not owned, may be null: an empty reader), which must
  // outlive the reader.
  explicit SIConfigEdgeReader(YORVSimpleFactory2* factory);
  YORVSimpleFactory2* factory() const noexcept { return m_factory; }
  ~SIConfigEdgeReader() override;

  // The set (a Set: SICRParamSet or SICARParamSet) of the edge of an object
  // on one side, by object id or by name; null when there is none.
  template <class Set, class Key>
  Dunlib400::CSmartRefCountPtr<Set> findParamSet(SIConfigHelper::EdgeType side, const Key& key) const;

 private:
  // Fill the maps of one side from the map source while they are empty.
  void initServiceMaps();
  void initContainerMaps();
  const WireObjectPtr& edges(SIConfigHelper::EdgeType side) const;
  const IdToNameMap& idToName(SIConfigHelper::EdgeType side) const;
  bool getIds(SIConfigHelper::EdgeType side, std::vector<int32_t>& ids) const;
  bool getNames(SIConfigHelper::EdgeType side, Dunlib400::SIArray<Dunlib400::SWCharString>& names) const;

  WireObjectPtr m_services;
  WireObjectPtr m_container;
  SIConfigBuilderHelper* m_mapSource;
  YORVSimpleFactory2* m_factory = nullptr;
  IdToNameMap m_serviceIdToName;
  NameToIdMap m_serviceNameToId;
  IdToNameMap m_containerIdToName;
  NameToIdMap m_containerNameToId;
};

}  // namespace Zeplibhelper400

#endif
