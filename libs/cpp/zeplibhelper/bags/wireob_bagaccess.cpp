// CWireObject: the accessors of nested bags.

#include <zeplibhelper/wireob.h>

#include <new>

#include <dunlib/logger.h>
#include <zeplibhelper/wireobjectholder.h>

#include "wireob_accessors.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

// Passed to WrongPropType as the expected kind, next to the kind that was found.
constexpr int32_t kBagKind = 63;

// Supplies the name for the exceptions below, which carry both id and name.
SWCharString NameOf(int32_t id) {
  SWCharStringCI name;
  CWireObject::LookupProperty(id, name);
  return name;
}

bool IsReadOnly(const TypeHolder& h) { return (h.getFlag() & 0x80000000u) != 0; }

}  // namespace

// Unlike the getters that return 0, this one throws on each failure, so a returned pointer is not
// null. The smart pointer holds a reference to the bag independently of the local holder.
CSmartRefCountPtr<const CWireObject> CWireObject::GetPropBag(int32_t id) const {
  ConstHolderPtr h;
  if (!GetPropW(id, h)) throw PropNotFound(id, NameOf(id));
  const auto* holder = dynamic_cast<const WireObjectHolder*>(h.get());
  if (!holder) throw WrongPropType(id, NameOf(id), h->getKind(), kBagKind);
  CSmartRefCountPtr<const CWireObject> bag = holder->value();
  if (!bag) {
    Dunlib400::SAssert(__FILE__, __LINE__, "false", "null pointer dereference");
    throw PropError(id, NameOf(id));
  }
  return bag;
}

// Finds or creates: a missing property is added with a new WireObjectHolder. An existing holder
// comes back whatever its class or flags, so callers must check both. Empty means that memory ran
// out.
CWireObject::HolderPtr CWireObject::WritableBagHolder(int32_t id) {
  HolderPtr h;
  if (GetWriteProp(id, h)) return h;
  try {
    h.reset(new WireObjectHolder());
  } catch (const std::bad_alloc&) {
    return {};
  }
  SetPropW(id, h);
  return h;
}

// Takes no bag but returns the nested one for the caller to fill, creating it if needed.
CSmartRefCountPtr<CWireObject> CWireObject::SetPropBag(int32_t id, int32_t flags) {
  HolderPtr h = WritableBagHolder(id);
  if (!h) throw PropError(id, NameOf(id));
  if (IsReadOnly(*h)) {
    detail::ReportSetter(id, u"SetPropBag() - can't update readonly property!");
    throw ReadOnlyProperty(id, NameOf(id));
  }
  auto* holder = dynamic_cast<WireObjectHolder*>(h.get());
  if (!holder) {
    detail::ReportSetter(id, u"SetPropBag() - wrong prop type! ProgBag expected!", static_cast<int16_t>(h->getKind()));
    throw WrongPropType(id, NameOf(id), h->getKind(), kBagKind);
  }
  // Zero means "leave the flags alone", which the merges rely on. Otherwise the bag bit is set
  // again after setFlag, because the passed flags may lack it.
  if (flags != 0) {
    holder->setFlag(flags);
    holder->setPropBit(ePropBag);
  }
  CSmartRefCountPtr<CWireObject> bag = holder->value();
  if (!bag) throw PropError(id, NameOf(id));
  return bag;
}

// Failures are answered with false and no report. A missing bag is created even when bit is 0.
bool UnsetPropBitBag(CWireObject& bag, int32_t id, int16_t bit) {
  CWireObject::HolderPtr h = bag.WritableBagHolder(id);
  if (!h || IsReadOnly(*h) || !dynamic_cast<WireObjectHolder*>(h.get())) return false;
  if (bit != 0) {
    h->unsetPropBit(bit);
    // Restores the bag mark in case it was the very bit just cleared.
    h->setPropBit(CWireObject::ePropBag);
  }
  return true;
}

}  // namespace Zeplibhelper400
