#ifndef ZEPLIBHELPER_SICONFIGACTUALREADER_H
#define ZEPLIBHELPER_SICONFIGACTUALREADER_H

// SIConfigActualReader: the actual configuration of a server (the
// SI_CONFIG_ACTUAL sets of its edge arrays: what it last published),
// read-only. Ids and names as SIConfigEdgeReader.
//
// getServiceParams / getContainerParams give an edge's SI_CONFIG_ACTUAL (a
// bag, or a string holding a bag's text; missing or unreadable: an empty
// set) as a new SICARParamSet named after the object:
//   - by id: an id the map lacks is reported ("Couldn't find infoobject name
//     for service or container object id <id>") and gives null; edges
//     without SI_ID are reported and skipped; the first edge of the id wins.
//   - by name: an edge is named by its SI_PARENT_NAME when it has one, else
//     by the map's name of its SI_ID; the walk ends with null at the first
//     edge that has no name either way.
//
// The protected constructor takes the maps from a helper, as SIConfigReader's.
//
// Thread safety: none; one reader is used by one thread at a time.

#include <cstdint>

#include <zeplibhelper/sicarparamset.h>
#include <zeplibhelper/siconfigedgereader.h>

namespace Zeplibhelper400 {

class SIConfigActualReader : public SIConfigEdgeReader {
 public:
  SIConfigActualReader(WireObjectPtr services, WireObjectPtr container);
  // The edge arrays and maps of the factory (null: an empty reader).
  explicit SIConfigActualReader(YORVSimpleFactory2* factory);
  // A new reader on the same factory; null without one.
  Dunlib400::CSmartRefCountPtr<SIConfigActualReader> getUpdatedConfigActualInfo() const;

  Dunlib400::CSmartRefCountPtr<SICARParamSet> getServiceParams(int32_t id) const;
  Dunlib400::CSmartRefCountPtr<SICARParamSet> getContainerParams(int32_t id) const;
  Dunlib400::CSmartRefCountPtr<SICARParamSet> getServiceParams(const Dunlib400::SWCharString& name) const;
  Dunlib400::CSmartRefCountPtr<SICARParamSet> getContainerParams(const Dunlib400::SWCharString& name) const;

 protected:
  SIConfigActualReader(WireObjectPtr services, WireObjectPtr container, SIConfigBuilderHelper& mapSource);
  ~SIConfigActualReader() override;
};

}  // namespace Zeplibhelper400

#endif
