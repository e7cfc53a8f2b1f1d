// SIConfigBuilder: the declared sets of one side, written as an edge array.

#include <zeplibhelper/siconfigbuilder.h>

#include "siconfiglayout.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {
using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;
}  // namespace

SIConfigBuilder::SIConfigBuilder(SIConfigBuilderHelper& helper, SIConfigHelper::EdgeType edgeType)
    : m_helper(helper), m_edgeType(edgeType) {}

SIConfigBuilder::~SIConfigBuilder() = default;

SICBParamSet& SIConfigBuilder::newParamSet(const SWCharString& name) {
  Lock lock(m_monitor);
  for (const CSmartRefCountPtr<SICBParamSet>& set : m_sets)
    if (set->getName() == name) return *set;
  m_sets.push_back(CSmartRefCountPtr<SICBParamSet>(new SICBParamSet(name, m_edgeType)));
  return *m_sets.back();
}

unsigned SIConfigBuilder::numParamSets() const {
  Lock lock(m_monitor);
  return static_cast<unsigned>(m_sets.size());
}

bool SIConfigBuilder::toPropertyBag(CWireObject& edges) const {
  SIConfigBuilderHelper::IdToNameMap idToName;
  SIConfigBuilderHelper::NameToIdMap nameToId;
  if (m_edgeType == SIConfigHelper::SERVICE_EDGE)
    m_helper.getParentServiceNameAndIdMaps(idToName, nameToId);
  else if (m_edgeType == SIConfigHelper::CONTAINER_EDGE)
    m_helper.getParentContainerNameAndIdMaps(idToName, nameToId);

  Lock lock(m_monitor);
  int64_t count = 0;
  for (const CSmartRefCountPtr<SICBParamSet>& set : m_sets) {
    auto known = nameToId.find(set->getName());
    if (known == nameToId.end()) continue;
    std::optional<int32_t> elementId = layout::ElementId(++count);
    layout::BagPtr edge = elementId ? layout::WritableBag(edges, *elementId) : layout::BagPtr();
    if (!edge || !layout::WriteLong(*edge, layout::kId, known->second)) return false;
    layout::BagPtr config = layout::WritableBag(*edge, layout::kConfig);
    if (!config || !set->toPropertyBag(*config)) return false;
  }
  return layout::WriteLong(edges, layout::kTotal, static_cast<int32_t>(count));
}

}  // namespace Zeplibhelper400
