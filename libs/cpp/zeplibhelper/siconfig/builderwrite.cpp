// The builders' shared writing: side maps and the names of a set's elements.

#include "builderwrite.h"

namespace Zeplibhelper400::detail::siconfig {

using Dunlib400::SWCharString;

SIConfigBuilderHelper::NameToIdMap SideNameToIdMap(SIConfigBuilderHelper& helper, SIConfigHelper::EdgeType side) {
  SIConfigBuilderHelper::IdToNameMap idToName;
  SIConfigBuilderHelper::NameToIdMap nameToId;
  // For a nested set neither branch runs and the map stays empty. The helper fills both maps in
  // one call, so idToName is needed as a target although only nameToId is returned.
  if (side == SIConfigHelper::SERVICE_EDGE)
    helper.getParentServiceNameAndIdMaps(idToName, nameToId);
  else if (side == SIConfigHelper::CONTAINER_EDGE)
    helper.getParentContainerNameAndIdMaps(idToName, nameToId);
  return nameToId;
}

std::map<SWCharString, int32_t> ElementsByName(const CWireObject& setBag, const NumberedList& list) {
  std::map<SWCharString, int32_t> elements;
  for (const ListElement& element : list.elements) {
    ConstBagPtr param = NestedBag(setBag, element.id);
    std::optional<SWCharString> name = param ? ReadText(*param, kName) : std::nullopt;
    // emplace keeps the earlier entry: if the first and third elements are both named A, A leads
    // to the first, and a merge leaves the third as it was.
    if (name) elements.emplace(*name, element.id);
  }
  return elements;
}

}  // namespace Zeplibhelper400::detail::siconfig
