#ifndef ZEPLIBHELPER_HOLDERCAST_H
#define ZEPLIBHELPER_HOLDERCAST_H

// Casts of a holder to its class. Most holders are of the exact class asked
// for, and comparing two type_info objects costs a pointer comparison where
// a dynamic_cast walks the hierarchy and compares type names across the
// shared-library boundary; so the exact class is tested first.

#include <typeinfo>

#include <zeplibhelper/typeholder.h>

namespace Zeplibhelper400::detail {

template <class Holder>
bool IsExactly(const TypeHolder& holder) noexcept {
  return typeid(holder) == typeid(Holder);
}

// The holder as a Holder (or a class derived from it), else null.
template <class Holder>
const Holder* HolderAs(const TypeHolder& holder) noexcept {
  if (IsExactly<Holder>(holder)) return static_cast<const Holder*>(&holder);
  return dynamic_cast<const Holder*>(&holder);
}

}  // namespace Zeplibhelper400::detail

#endif
