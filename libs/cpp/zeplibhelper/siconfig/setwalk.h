#ifndef ZEPLIBHELPER_SICONFIG_SETWALK_H
#define ZEPLIBHELPER_SICONFIG_SETWALK_H

// The readers' walks over a parameter set bag: a parameter by name, and the
// list of parameter names.

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>

#include "siconfiglayout.h"

namespace Zeplibhelper400::detail::siconfig {

// The first element whose SI_NAME equals name, decoded into a new bag. With
// StoredForm::Bag elements that are not bags are skipped; with AnyText every
// element is read. An element that does not read ends the walk: null.
BagPtr FindParamBag(const CWireObject* set, const Dunlib400::SWCharString& name, StoredForm elements);

// The parameter object of a kind's class for a found parameter bag.
template <class Base, class Long, class Double, class String, class Set, class Unknown>
Dunlib400::CSmartRefCountPtr<Base> ParamOfKind(ParamKind kind, const Dunlib400::SWCharString& name,
                                               const BagPtr& bag) {
  Base* param = nullptr;
  switch (kind) {
    case ParamKind::Long: param = new Long(name, bag); break;
    case ParamKind::Double: param = new Double(name, bag); break;
    case ParamKind::String: param = new String(name, bag); break;
    case ParamKind::ParamSet: param = new Set(name, bag); break;
    case ParamKind::Unknown: param = new Unknown(name, bag); break;
  }
  return Dunlib400::CSmartRefCountPtr<Base>(param);
}

// Appends the SI_NAME of every bag element, in list order.
void CollectParamNames(const CWireObject* set, Dunlib400::SIArray<Dunlib400::SWCharString>& names);

}  // namespace Zeplibhelper400::detail::siconfig

#endif
