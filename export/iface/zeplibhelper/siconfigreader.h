#ifndef ZEPLIBHELPER_SICONFIGREADER_H
#define ZEPLIBHELPER_SICONFIGREADER_H

// SIConfigReader: the desired configuration of a server (the SI_CONFIG sets
// of its edge arrays), read-only. Ids and names as SIConfigEdgeReader.
//
// getServiceParams / getContainerParams find the edge of an object and give
// its SI_CONFIG (a bag, or a string holding a bag's text; missing or
// unreadable: an empty set) as a new SICRParamSet named after the object:
//   - by id: null when the side's id map is empty; an id the map does not
//     name (or names empty) is reported ("Couldn't find name for service or
//     container object id <id>") and gives null; edges without SI_ID are
//     reported and skipped; the first edge of the id wins.
//   - by name: null when the side's id map is empty; walks the edges, and
//     ends with null at the first edge whose SI_ID the map does not name.
//
// A reader built from two bags alone has empty maps: its sets cannot be
// found. The protected constructor takes the maps from a helper; it is how
// the configurable factory builds its readers (and how a test supplies maps).
//
//   auto reader = MakeRefCounted<SIConfigReader>(services, container);
//   std::vector<int32_t> ids;
//   reader->getServiceIds(ids);
//
// Thread safety: none; one reader is used by one thread at a time. Nothing
// is cached: every lookup walks and decodes anew.

#include <cstdint>

#include <zeplibhelper/siconfigedgereader.h>
#include <zeplibhelper/sicrparamset.h>

namespace Zeplibhelper400 {

class SIConfigReader : public SIConfigEdgeReader {
 public:
  SIConfigReader(WireObjectPtr services, WireObjectPtr container);
  // The edge arrays and maps of the factory (null: an empty reader).
  explicit SIConfigReader(YORVSimpleFactory2* factory);
  // A new reader on the same factory; null without one.
  Dunlib400::CSmartRefCountPtr<SIConfigReader> getUpdatedConfigInfo() const;

  Dunlib400::CSmartRefCountPtr<SICRParamSet> getServiceParams(int32_t id) const;
  Dunlib400::CSmartRefCountPtr<SICRParamSet> getContainerParams(int32_t id) const;
  Dunlib400::CSmartRefCountPtr<SICRParamSet> getServiceParams(const Dunlib400::SWCharString& name) const;
  Dunlib400::CSmartRefCountPtr<SICRParamSet> getContainerParams(const Dunlib400::SWCharString& name) const;

 protected:
  SIConfigReader(WireObjectPtr services, WireObjectPtr container, SIConfigBuilderHelper& mapSource);
  ~SIConfigReader() override;
};

}  // namespace Zeplibhelper400

#endif
