// The readers' walks over edge arrays.

#include "edgewalk.h"

#include <string>
#include <unordered_set>
#include <utility>

#include <zeplibhelper/sicarparamset.h>
#include <zeplibhelper/sicrparamset.h>

#include "setwalk.h"

namespace Zeplibhelper400::detail::siconfig {

using Dunlib400::SWCharString;
using IdToNameMap = SIConfigBuilderHelper::IdToNameMap;

template <>
const EdgeRules& RulesOf<SICRParamSet>() {
  // Desired side: an empty id map ends a lookup at once, an id mapped to an empty name counts as
  // unnamed, and an edge's parent name is not consulted.
  static const EdgeRules rules{kConfig, true, true, false, u"Couldn't find name for service or container object id "};
  return rules;
}

template <>
const EdgeRules& RulesOf<SICARParamSet>() {
  // Actual side, with each flag reversed: a lookup by name can succeed with an empty id map,
  // because an edge may carry its own parent name, and a lookup by id accepts an empty name.
  static const EdgeRules rules{kConfigActual, false, false, true,
                               u"Couldn't find infoobject name for service or container object id "};
  return rules;
}

namespace {

FoundSet SetOf(const CWireObject& edge, const SWCharString& name, const EdgeRules& rules) {
  // An edge whose set is missing or unreadable still gives a FoundSet with an empty bag, so
  // callers can tell it from an edge that was not found.
  BagPtr set = DecodeBag(edge, rules.setId, StoredForm::BagOrText);
  return {set ? set : BagPtr(new CWireObject()), name};
}

std::u16string Decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The name of an edge for a lookup by name; nothing ends the walk.
std::optional<SWCharString> EdgeName(const CWireObject& edge, const IdToNameMap& idToName, const EdgeRules& rules) {
  // A parent name that reads wins over the map, so such an edge needs neither an SI_ID nor a map
  // entry.
  if (rules.parentNameFirst) {
    if (std::optional<SWCharString> parent = ReadText(edge, kParentName)) return parent;
  }
  std::optional<int32_t> id = ReadLong(edge, kId);
  if (!id) return std::nullopt;
  auto named = idToName.find(*id);
  // An empty name counts as missing here under both sides' rules; emptyNameIsMissing governs only
  // the lookups by id.
  if (named == idToName.end() || named->second.isEmpty()) return std::nullopt;
  return named->second;
}

// Reports the first of a kind of fault with its own text, and the count of
// the others in one report when it goes.
class FirstAndCount {
 public:
  explicit FirstAndCount(int32_t line) : line_(line) {}
  ~FirstAndCount() {
    // After five faults the first has already been reported, and this adds its text with "(and 4
    // more)". A single fault gets no second report.
    if (count_ > 1) ReportAssertion(line_, u"0", first_ + u" (and " + Decimal(count_ - 1) + u" more)");
  }
  // A copy would report the same count a second time when it goes.
  FirstAndCount(const FirstAndCount&) = delete;
  FirstAndCount& operator=(const FirstAndCount&) = delete;

  void Report(std::u16string message) {
    if (count_++ > 0) return;
    ReportAssertion(line_, u"0", message);
    first_ = std::move(message);
  }

 private:
  const int32_t line_;
  int32_t count_ = 0;
  std::u16string first_;
};

}  // namespace

// Appends to ids without clearing it and keeps duplicates. An edge bag without a readable SI_ID
// adds nothing and is not reported.
void CollectEdgeIds(const CWireObject* edges, std::vector<int32_t>& ids) {
  if (!edges) return;
  const NumberedList list = ReadNumberedList(*edges);
  ReportGaps(list, __LINE__);
  for (const ListElement& element : list.elements) {
    ConstBagPtr edge = NestedBag(*edges, element.id);
    if (!edge) {
      ReportAssertion(__LINE__, u"0");
      continue;
    }
    if (std::optional<int32_t> id = ReadLong(*edge, kId)) ids.push_back(*id);
  }
}

std::optional<FoundSet> FindSet(const CWireObject* edges, int32_t id, const IdToNameMap& idToName,
                                const EdgeRules& rules) {
  if ((rules.nothingWithoutMap && idToName.empty()) || !edges) return std::nullopt;
  const NumberedList list = ReadNumberedList(*edges);
  // Comes before the name check, so an unreadable list does not also produce a report about an
  // unnamed id.
  if (!list.readable) return std::nullopt;
  auto named = idToName.find(id);
  // The name is settled before the walk, so an id without one is reported even when no edge
  // carries it.
  if (named == idToName.end() || (rules.emptyNameIsMissing && named->second.isEmpty())) {
    ReportAssertion(__LINE__, u"0", std::u16string(rules.unnamedIdText) + Decimal(id));
    return std::nullopt;
  }
  for (const ListElement& element : list.elements) {
    ConstBagPtr edge = NestedBag(*edges, element.id);
    if (!edge) continue;
    std::optional<int32_t> edgeId = ReadLong(*edge, kId);
    if (!edgeId) {
      ReportAssertion(__LINE__, u"0", u"edge " + Decimal(element.number) + u" has no SI_ID");
      continue;
    }
    if (*edgeId == id) return SetOf(*edge, named->second, rules);
  }
  return std::nullopt;
}

std::optional<FoundSet> FindSet(const CWireObject* edges, const SWCharString& name, const IdToNameMap& idToName,
                                const EdgeRules& rules) {
  if ((rules.nothingWithoutMap && idToName.empty()) || !edges) return std::nullopt;
  for (const ListElement& element : ReadNumberedList(*edges).elements) {
    ConstBagPtr edge = NestedBag(*edges, element.id);
    if (!edge) continue;
    std::optional<SWCharString> edgeName = EdgeName(*edge, idToName, rules);
    // One edge without a name hides those after it: with an unnamed edge followed by A, a lookup
    // of A finds nothing. The lookup by id skips an edge it cannot identify and goes on.
    if (!edgeName) return std::nullopt;
    if (*edgeName == name) return SetOf(*edge, name, rules);
  }
  return std::nullopt;
}

bool AnySetHasParameters(const CWireObject* edges, const IdToNameMap& idToName, const EdgeRules& rules) {
  if ((rules.nothingWithoutMap && idToName.empty()) || !edges) return false;
  const NumberedList list = ReadNumberedList(*edges);
  if (!list.readable) return false;
  // These report their remaining counts when the function returns, also on the early return of
  // true, so faults behind the first set with a parameter are not counted.
  FirstAndCount notBags(__LINE__), withoutId(__LINE__), unnamed(__LINE__);
  std::unordered_set<int32_t> seen;
  for (const ListElement& element : list.elements) {
    ConstBagPtr edge = NestedBag(*edges, element.id);
    if (!edge) {
      notBags.Report(u"element " + Decimal(element.number) + u" is no bag");
      continue;
    }
    std::optional<int32_t> id = ReadLong(*edge, kId);
    if (!id) {
      withoutId.Report(u"edge " + Decimal(element.number) + u" has no SI_ID");
      continue;
    }
    // Later edges of an id are passed over, even if the first had no name or an empty set. With
    // two edges of id 7, the first empty and the second with a parameter, the answer is false,
    // matching what FindSet returns for 7.
    if (!seen.insert(*id).second) continue;
    auto named = idToName.find(*id);
    if (named == idToName.end() || (rules.emptyNameIsMissing && named->second.isEmpty())) {
      unnamed.Report(std::u16string(rules.unnamedIdText) + Decimal(*id));
      continue;
    }
    Dunlib400::SIArray<SWCharString> names;
    // The temporary FoundSet keeps the bag alive until this call ends. Parameters count by name,
    // so a set whose elements have no readable SI_NAME counts as empty.
    CollectParamNames(SetOf(*edge, named->second, rules).bag.get(), names);
    if (!names.empty()) return true;
  }
  return false;
}

}  // namespace Zeplibhelper400::detail::siconfig
