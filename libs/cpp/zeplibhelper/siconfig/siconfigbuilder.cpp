// SIConfigBuilder: the declared sets of one side, written as an edge array.

#include <zeplibhelper/siconfigbuilder.h>

#include "builderwrite.h"
#include "paramlookup.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {
using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;
}  // namespace

SIConfigBuilder::SIConfigBuilder(SIConfigBuilderHelper& helper, SIConfigHelper::EdgeType edgeType)
    : m_helper(helper), m_edgeType(edgeType) {}

SIConfigBuilder::~SIConfigBuilder() = default;

SICBParamSet& SIConfigBuilder::newParamSet(const SWCharString& name) {
  // Held while m_sets is searched and possibly extended, so two threads asking for one name cannot
  // both add it.
  Lock lock(m_monitor);
  // A name used before goes through the same lookup, so asking twice does not declare the set
  // twice.
  return layout::FindOrCreateSet(m_sets, name, [&] { return new SICBParamSet(name, m_edgeType); });
}

unsigned SIConfigBuilder::numParamSets() const {
  Lock lock(m_monitor);
  return static_cast<unsigned>(m_sets.size());
}

bool SIConfigBuilder::toPropertyBag(CWireObject& edges) const {
  // Fetched before the lock, which keeps calls into the helper outside m_monitor.
  const SIConfigBuilderHelper::NameToIdMap nameToId = layout::SideNameToIdMap(m_helper, m_edgeType);
  Lock lock(m_monitor);
  // Declarations go under SI_CONFIG, apart from the actual values under SI_CONFIG_ACTUAL.
  // UnknownSet::Skip passes over a declared set whose name has no id on this side, and the other
  // sets are still written.
  return layout::WriteEdgeArray(edges, m_sets, nameToId, layout::kConfig, layout::UnknownSet::Skip,
                                [](const SICBParamSet& set, CWireObject& bag) { return set.toPropertyBag(bag); });
}

}  // namespace Zeplibhelper400
