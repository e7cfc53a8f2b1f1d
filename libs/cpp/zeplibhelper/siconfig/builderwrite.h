#ifndef ZEPLIBHELPER_SICONFIG_BUILDERWRITE_H
#define ZEPLIBHELPER_SICONFIG_BUILDERWRITE_H

// What the declaration and the actual-value builders share when they write:
// the name-to-id map of a builder's side, an edge array of sets, and the
// merge of a set's parameters into a set bag.

#include <cstdint>
#include <map>
#include <optional>

#include <dunlib/swcharstring.h>
#include <zeplibhelper/siconfigbuilderhelper.h>
#include <zeplibhelper/siconfigedgetype.h>

#include "siconfiglayout.h"

namespace Zeplibhelper400::detail::siconfig {

// The helper's name-to-id map of the side (services or container); empty
// for any other edge type. The helper's answer is not checked.
SIConfigBuilderHelper::NameToIdMap SideNameToIdMap(SIConfigBuilderHelper& helper, SIConfigHelper::EdgeType side);

enum class UnknownSet {
  Skip,  // left out; the sets after it are numbered without a gap
  Fail   // ends the write with false, before SI_TOTAL
};

// Every set in order into elements 1, 2, ... of edges: SI_ID = its object
// id, and write(set, bag) into the element's setId bag; then SI_TOTAL. False
// when a write failed.
template <class Sets, class WriteSet>
bool WriteEdgeArray(CWireObject& edges, const Sets& sets, const SIConfigBuilderHelper::NameToIdMap& nameToId,
                    int32_t setId, UnknownSet unknown, WriteSet&& write) {
  int64_t count = 0;
  for (const auto& set : sets) {
    auto known = nameToId.find(set->getName());
    if (known == nameToId.end()) {
      if (unknown == UnknownSet::Skip) continue;
      return false;
    }
    std::optional<int32_t> elementId = ElementId(++count);
    BagPtr edge = elementId ? WritableBag(edges, *elementId) : BagPtr();
    if (!edge || !WriteLong(*edge, kId, known->second)) return false;
    BagPtr setBag = WritableBag(*edge, setId);
    if (!setBag || !write(*set, *setBag)) return false;
  }
  return WriteLong(edges, kTotal, static_cast<int32_t>(count));
}

// The elements 1 .. SI_TOTAL of a set bag by SI_NAME, the first of a name.
std::map<Dunlib400::SWCharString, int32_t> ElementsByName(const CWireObject& setBag, const NumberedList& list);

// The parameters in order into setBag: one whose name an element 1 ..
// SI_TOTAL carries by write(param, element), the others into new elements
// after SI_TOTAL; then SI_TOTAL = the new count. False when a write failed.
template <class Params, class WriteParam>
bool MergeParams(CWireObject& setBag, const Params& params, WriteParam&& write) {
  const NumberedList existing = ReadNumberedList(setBag);
  const std::map<Dunlib400::SWCharString, int32_t> byName = ElementsByName(setBag, existing);
  int64_t count = existing.count;
  for (const auto& param : params) {
    BagPtr element;
    if (auto known = byName.find(param->getName()); known != byName.end()) {
      element = WritableBag(setBag, known->second);
    } else if (std::optional<int32_t> id = ElementId(++count)) {
      element = FreshBag(setBag, *id);
    }
    if (!element || !write(*param, *element)) return false;
  }
  return WriteLong(setBag, kTotal, static_cast<int32_t>(count));
}

}  // namespace Zeplibhelper400::detail::siconfig

#endif
