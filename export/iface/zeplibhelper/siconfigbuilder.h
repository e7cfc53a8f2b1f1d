#ifndef ZEPLIBHELPER_SICONFIGBUILDER_H
#define ZEPLIBHELPER_SICONFIGBUILDER_H

// SIConfigBuilder: a server's declaration of the parameters of one side
// (its services, or its container), written as an edge array of desired
// sets.
//
// newParamSet: the set of that name (compared exactly), created on first
// use. toPropertyBag writes the edge array: it asks the helper for the
// name-to-id map of the builder's side (the helper's answer is not checked;
// a builder of another edge type knows no set), then writes every set whose
// name the map knows, in creation order, into elements 1, 2, ... (SI_ID the
// object id, SI_CONFIG the set, merged into what the element holds) and
// SI_TOTAL = the number written. Sets the map does not know are left out.
// False when a write failed.
//
//   FactoryMaps maps;                                   // an SIConfigBuilderHelper
//   auto builder = MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);
//   builder->newParamSet(u"InfoStore").setStringParam(u"Root", u"%ROOT%/data");
//   builder->toPropertyBag(*edges);
//
// The helper (not owned) must outlive the builder.
//
// Thread safety: any number of threads may fill one builder while another
// writes it. Locks, in order: the builder's, a set's, a parameter's (then a
// nested set's and its parameters'); all recursive. The helper is called
// before the builder's lock is taken.

#include <cstdint>

#include <dunlib/containers.h>
#include <dunlib/jtc.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/sicbparamset.h>
#include <zeplibhelper/siconfigbuilderhelper.h>
#include <zeplibhelper/siconfigedgetype.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class SIConfigBuilder : public Dunlib400::CRefCount {
 public:
  SIConfigBuilder(SIConfigBuilderHelper& helper, SIConfigHelper::EdgeType edgeType);
  SIConfigBuilder(const SIConfigBuilder&) = delete;
  SIConfigBuilder& operator=(const SIConfigBuilder&) = delete;

  SICBParamSet& newParamSet(const Dunlib400::SWCharString& name);
  unsigned numParamSets() const;
  bool toPropertyBag(CWireObject& edges) const;

 protected:
  ~SIConfigBuilder() override;

 private:
  Dunlib400::SIArray<Dunlib400::CSmartRefCountPtr<SICBParamSet>> m_sets;
  mutable Dunlib400::JTCRecursiveMutex m_monitor;
  SIConfigBuilderHelper& m_helper;
  SIConfigHelper::EdgeType m_edgeType;
};

}  // namespace Zeplibhelper400

#endif
