#ifndef ZEPLIBHELPER_SICONFIGACTUALBUILDER_H
#define ZEPLIBHELPER_SICONFIGACTUALBUILDER_H

// SIConfigActualBuilder: what a server runs with on one side (its services,
// or its container), written as an edge array of actual sets
// (SI_CONFIG_ACTUAL) for the configuration it publishes.
//
// setParamSet: the set of that name (compared exactly), created on first
// use. toPropertyBag asks the helper for the name-to-id map of the
// builder's side (a builder of another edge type knows no set), then writes
// every set in creation order into elements 1, 2, ... (SI_ID the object id,
// SI_CONFIG_ACTUAL the set, merged into what the element holds) and
// SI_TOTAL = the number written. A set the map does not know ends the write
// with false: the elements written before stay and SI_TOTAL is not written.
// False also when a write failed.
//
//   StackSIConfigActualBuilder actual(factoryMaps, SIConfigHelper::SERVICE_EDGE);
//   actual.setParamSet(u"InfoStore").setLongParam(u"MaxThreads", 8);
//   if (!actual.toPropertyBag(*edges)) ...
//
// StackSIConfigActualBuilder is the form for a builder on the stack or
// inside another object: no reference is held on it.
//
// The helper (not owned) must outlive the builder.
//
// Thread safety: any number of threads may fill one builder while another
// writes it. Locks, in order: the builder's, a set's, a parameter's (then a
// nested set's and its parameters'); all recursive. The helper is called
// before the builder's lock is taken.

#include <dunlib/containers.h>
#include <dunlib/jtc.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/sicabparamset.h>
#include <zeplibhelper/siconfigbuilderhelper.h>
#include <zeplibhelper/siconfigedgetype.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class SIConfigActualBuilder : public Dunlib400::CRefCount {
 public:
  SIConfigActualBuilder(SIConfigBuilderHelper& helper, SIConfigHelper::EdgeType edgeType);
  SIConfigActualBuilder(const SIConfigActualBuilder&) = delete;
  SIConfigActualBuilder& operator=(const SIConfigActualBuilder&) = delete;

  SICABParamSet& setParamSet(const Dunlib400::SWCharString& name);
  unsigned numParamSets() const;
  bool toPropertyBag(CWireObject& edges) const;

 protected:
  ~SIConfigActualBuilder() override;

 private:
  Dunlib400::SIArray<Dunlib400::CSmartRefCountPtr<SICABParamSet>> m_sets;
  mutable Dunlib400::JTCRecursiveMutex m_monitor;
  SIConfigBuilderHelper& m_helper;
  SIConfigHelper::EdgeType m_edgeType;
};

class StackSIConfigActualBuilder : public SIConfigActualBuilder {
 public:
  StackSIConfigActualBuilder(SIConfigBuilderHelper& helper, SIConfigHelper::EdgeType edgeType);
  ~StackSIConfigActualBuilder() override;
};

}  // namespace Zeplibhelper400

#endif
