// The readers' walks over edge arrays.

#include "edgewalk.h"

#include <string>

#include <zeplibhelper/sicarparamset.h>
#include <zeplibhelper/sicrparamset.h>

namespace Zeplibhelper400::detail::siconfig {

using Dunlib400::SWCharString;
using IdToNameMap = SIConfigBuilderHelper::IdToNameMap;

template <>
const EdgeRules& RulesOf<SICRParamSet>() {
  static const EdgeRules rules{kConfig, true, true, false, u"Couldn't find name for service or container object id "};
  return rules;
}

template <>
const EdgeRules& RulesOf<SICARParamSet>() {
  static const EdgeRules rules{kConfigActual, false, false, true,
                               u"Couldn't find infoobject name for service or container object id "};
  return rules;
}

namespace {

FoundSet SetOf(const CWireObject& edge, const SWCharString& name, const EdgeRules& rules) {
  BagPtr set = DecodeBag(edge, rules.setId, StoredForm::BagOrText);
  return {set ? set : BagPtr(new CWireObject()), name};
}

std::u16string Decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The name of an edge for a lookup by name; nothing ends the walk.
std::optional<SWCharString> EdgeName(const CWireObject& edge, const IdToNameMap& idToName, const EdgeRules& rules) {
  if (rules.parentNameFirst) {
    if (std::optional<SWCharString> parent = ReadText(edge, kParentName)) return parent;
  }
  std::optional<int32_t> id = ReadLong(edge, kId);
  if (!id) return std::nullopt;
  auto named = idToName.find(*id);
  if (named == idToName.end() || named->second.isEmpty()) return std::nullopt;
  return named->second;
}

}  // namespace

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
  if (!list.readable) return std::nullopt;
  auto named = idToName.find(id);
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
    if (!edgeName) return std::nullopt;
    if (*edgeName == name) return SetOf(*edge, name, rules);
  }
  return std::nullopt;
}

}  // namespace Zeplibhelper400::detail::siconfig
