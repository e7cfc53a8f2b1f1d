// The readers' walks over parameter sets.

#include "setwalk.h"

namespace Zeplibhelper400::detail::siconfig {

using Dunlib400::SWCharString;

BagPtr FindParamBag(const CWireObject* set, const SWCharString& name, StoredForm elements) {
  if (!set) return {};
  for (const ListElement& element : ReadNumberedList(*set).elements) {
    // Tested before decoding, because an element that fails to decode ends the whole search, while
    // one that is not a bag should merely be passed over.
    if (elements == StoredForm::Bag && !set->isBagProp(element.id)) continue;
    BagPtr param = DecodeBag(*set, element.id, elements);
    if (!param) return {};
    // An element without a name compares unequal to any name, even an empty one, and the search
    // goes on.
    if (ReadText(*param, kName) == name) return param;
  }
  return {};
}

void CollectParamNames(const CWireObject* set, Dunlib400::SIArray<SWCharString>& names) {
  if (!set) return;
  for (const ListElement& element : ReadNumberedList(*set).elements) {
    ConstBagPtr param = NestedBag(*set, element.id);
    if (!param) continue;
    // Unnamed elements leave no gap in the list, and a repeated name is listed again.
    if (std::optional<SWCharString> name = ReadText(*param, kName)) names.push_back(*name);
  }
}

}  // namespace Zeplibhelper400::detail::siconfig
