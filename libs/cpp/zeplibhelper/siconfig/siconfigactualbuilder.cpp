// SIConfigActualBuilder: the actual sets of one side, written as an edge array.

#include <zeplibhelper/siconfigactualbuilder.h>

#include "builderwrite.h"
#include "paramlookup.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {
using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;
}  // namespace

SIConfigActualBuilder::SIConfigActualBuilder(SIConfigBuilderHelper& helper, SIConfigHelper::EdgeType edgeType)
    : m_helper(helper), m_edgeType(edgeType) {}

SIConfigActualBuilder::~SIConfigActualBuilder() = default;

SICABParamSet& SIConfigActualBuilder::setParamSet(const SWCharString& name) {
  Lock lock(m_monitor);
  // A new set takes the builder's side, so all sets of one builder share an edge type.
  return layout::FindOrCreateSet(m_sets, name, [&] { return new SICABParamSet(name, m_edgeType); });
}

unsigned SIConfigActualBuilder::numParamSets() const {
  Lock lock(m_monitor);
  return static_cast<unsigned>(m_sets.size());
}

bool SIConfigActualBuilder::toPropertyBag(CWireObject& edges) const {
  // The map is fetched before m_monitor is taken, so the helper is not called while this builder
  // is locked. It is also a copy, which stays the same for the whole write.
  const SIConfigBuilderHelper::NameToIdMap nameToId = layout::SideNameToIdMap(m_helper, m_edgeType);
  Lock lock(m_monitor);
  // Sets go under SI_CONFIG_ACTUAL. UnknownSet::Fail makes a set whose name is not in nameToId an
  // error here, whereas SIConfigBuilder passes Skip.
  return layout::WriteEdgeArray(edges, m_sets, nameToId, layout::kConfigActual, layout::UnknownSet::Fail,
                                [](const SICABParamSet& set, CWireObject& bag) { return set.toPropertyBag(bag); });
}

StackSIConfigActualBuilder::StackSIConfigActualBuilder(SIConfigBuilderHelper& helper, SIConfigHelper::EdgeType edgeType)
    : SIConfigActualBuilder(helper, edgeType) {
  // Runs after the base class is built, so it changes the count for this class alone and leaves a
  // plain SIConfigActualBuilder as it was.
  clearRefCount();
}

StackSIConfigActualBuilder::~StackSIConfigActualBuilder() = default;

}  // namespace Zeplibhelper400
