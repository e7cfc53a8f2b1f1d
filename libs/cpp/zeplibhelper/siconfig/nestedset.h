#ifndef ZEPLIBHELPER_SICONFIG_NESTEDSET_H
#define ZEPLIBHELPER_SICONFIG_NESTEDSET_H

// The nested set a reader's set parameter holds as its value, as that
// reader's set class (SICRParamSet, SICARParamSet) named like the parameter;
// null when the parameter holds no set.

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/siconfighelper.h>

#include "siconfiglayout.h"

namespace Zeplibhelper400::detail::siconfig {

template <class Set>
Dunlib400::CSmartRefCountPtr<Set> NestedSetOf(const ConstBagPtr& paramBag, const Dunlib400::SWCharString& name) {
  const BagPtr set = paramBag ? DecodeBag(*paramBag, kValue, StoredForm::Bag) : BagPtr();
  if (!set) return {};
  return Dunlib400::CSmartRefCountPtr<Set>(new Set(set, name, SIConfigHelper::NESTED_SET));
}

}  // namespace Zeplibhelper400::detail::siconfig

#endif
