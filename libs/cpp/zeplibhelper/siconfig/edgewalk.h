#ifndef ZEPLIBHELPER_SICONFIG_EDGEWALK_H
#define ZEPLIBHELPER_SICONFIG_EDGEWALK_H

// The walks of the readers over an edge array: the ids of its edges, and the
// parameter set of one edge found by object id or by name. The desired and
// the actual side differ only in the rules below.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <dunlib/refcount.h>
#include <zeplibhelper/siconfigbuilderhelper.h>
#include <zeplibhelper/siconfigedgereader.h>
#include <zeplibhelper/siconfigedgetype.h>

#include "siconfiglayout.h"

namespace Zeplibhelper400::detail::siconfig {

struct EdgeRules {
  int32_t setId;                      // the edge's set: SI_CONFIG or SI_CONFIG_ACTUAL
  bool nothingWithoutMap;             // an empty id map finds no set
  bool emptyNameIsMissing;            // by id: an id mapped to "" has no name
  bool parentNameFirst;               // by name: SI_PARENT_NAME names an edge
  std::u16string_view unnamedIdText;  // reported, with the id, for an id without a name
};

struct FoundSet {
  BagPtr bag;  // the edge's set, decoded into a new bag (empty when missing or unreadable)
  Dunlib400::SWCharString name;
};

// Appends the SI_ID of every edge bag; reports elements that are not bags
// and, once, the numbers the list lacks.
void CollectEdgeIds(const CWireObject* edges, std::vector<int32_t>& ids);

// The set of the edge of an object, by its id or by its name.
std::optional<FoundSet> FindSet(const CWireObject* edges, int32_t id,
                                const SIConfigBuilderHelper::IdToNameMap& idToName, const EdgeRules& rules);
std::optional<FoundSet> FindSet(const CWireObject* edges, const Dunlib400::SWCharString& name,
                                const SIConfigBuilderHelper::IdToNameMap& idToName, const EdgeRules& rules);

// Whether the set of any object on the list has a parameter, in one walk of
// the list (a configuration's check as a whole; FindSet per id would walk it
// again for each). An object's first edge counts, as FindSet finds it. The
// first id without a name is reported as FindSet reports it, and so are the
// first edge without an id and the first element that is not a bag; the
// others of each kind are counted in one report more.
bool AnySetHasParameters(const CWireObject* edges, const SIConfigBuilderHelper::IdToNameMap& idToName,
                         const EdgeRules& rules);

// The rules of the readers' sets: desired for SICRParamSet, actual for SICARParamSet.
template <class Set>
const EdgeRules& RulesOf();

}  // namespace Zeplibhelper400::detail::siconfig

namespace Zeplibhelper400 {

template <class Set, class Key>
Dunlib400::CSmartRefCountPtr<Set> SIConfigEdgeReader::findParamSet(SIConfigHelper::EdgeType side,
                                                                  const Key& key) const {
  std::optional<detail::siconfig::FoundSet> found =
      detail::siconfig::FindSet(edges(side).get(), key, idToName(side), detail::siconfig::RulesOf<Set>());
  if (!found) return {};
  return Dunlib400::CSmartRefCountPtr<Set>(new Set(found->bag, found->name, side));
}

}  // namespace Zeplibhelper400

#endif
