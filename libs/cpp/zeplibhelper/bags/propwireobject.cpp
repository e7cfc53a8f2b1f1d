// CPropWireObject: construction, typed values, dirty marking, child bags and
// removal. The member lists are in propwireobject_members.cpp.

#include <zeplibhelper/propwireobject.h>

#include <new>
#include <optional>

#include <dunlib/logger.h>
#include <zeplibhelper/wireobjectholder.h>

#include "../propertynames/propertyid.h"

namespace Zeplibhelper400 {

using Dunlib400::CS_Lock;
using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SAsciiString;
using Dunlib400::SDateTime;
using Dunlib400::STimeZone;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

// Marks a property whose value is a bag: AddPropertyBag sets it and GetPropertyBag requires it.
constexpr uint32_t kBagFlag = 0x08000000;

bool Has(const TypeHolder& h, int32_t flag) { return (h.getFlag() & static_cast<uint32_t>(flag)) != 0; }

// The typed readers and writers of CWireObject, by value type.
int ReadValue(const CWireObject& bag, int32_t id, SWCharString& v, int32_t* flags) {
  return bag.GetPropString(id, v, flags);
}
int ReadValue(const CWireObject& bag, int32_t id, int32_t& v, int32_t* flags) { return bag.GetPropLong(id, v, flags); }
int ReadValue(const CWireObject& bag, int32_t id, int16_t& v, int32_t* flags) { return bag.GetPropShort(id, v, flags); }
int ReadValue(const CWireObject& bag, int32_t id, double& v, int32_t* flags) { return bag.GetPropDouble(id, v, flags); }
int ReadValue(const CWireObject& bag, int32_t id, SDateTime& v, int32_t* flags) {
  return bag.GetPropDateTime(id, v, flags);
}
int ReadValue(const CWireObject& bag, int32_t id, bool& v, int32_t* flags) {
  int value = 0;
  // The value goes through an int, and v keeps its old content when the read fails.
  if (!bag.GetPropBoolean(id, value, flags)) return 0;
  v = value != 0;
  return 1;
}

int WriteValue(CWireObject& bag, int32_t id, const SWCharString& v, int32_t flags) {
  return bag.SetPropString(id, v, flags);
}
int WriteValue(CWireObject& bag, int32_t id, int32_t v, int32_t flags) { return bag.SetPropLong(id, v, flags); }
int WriteValue(CWireObject& bag, int32_t id, int16_t v, int32_t flags) { return bag.SetPropShort(id, v, flags); }
int WriteValue(CWireObject& bag, int32_t id, double v, int32_t flags) { return bag.SetPropDouble(id, v, flags); }
int WriteValue(CWireObject& bag, int32_t id, bool v, int32_t flags) { return bag.SetPropBoolean(id, v ? 1 : 0, flags); }
int WriteValue(CWireObject& bag, int32_t id, const SDateTime& v, int32_t flags) {
  return bag.SetPropDateTime(id, v, flags);
}

// Owns a VARIANT for one scope. Copying is ruled out because two copies would both clear the same
// string or interface.
struct Var : VARIANT {
  Var() { VariantInit(this); }
  ~Var() { VariantClear(this); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

bool EqualVariants(const VARIANT& a, const VARIANT& b) {
  // Strings are compared by code unit and full length, so a change of case or an embedded zero
  // counts as a difference whatever the locale. Other types go to VarCmp, where anything but
  // VARCMP_EQ, a null result or an error included, means different and leads SetProperty to write.
  if (a.vt == VT_BSTR && b.vt == VT_BSTR && a.bstrVal && b.bstrVal) {
    return std::u16string_view(a.bstrVal, SysStringLen(a.bstrVal)) ==
           std::u16string_view(b.bstrVal, SysStringLen(b.bstrVal));
  }
  return VarCmp(&a, &b, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

}  // namespace

// --- construction

CPropWireObject::CPropWireObject() : CPropWireObject(Dunlib400::TZ_Local, TypeHolder::URL_VERSION_3) {}

CPropWireObject::CPropWireObject(const STimeZone& zone, TypeHolder::UrlVersion v) : CWireObject(v), m_zone(zone) {}

// A child holds a counted reference to its parent while the parent's m_children holds the child.
// This cycle keeps both alive until RemoveChildReferences or RemoveAll cuts it; releasing the
// outside pointers is not enough.
CPropWireObject::CPropWireObject(CPropWireObject* parent, int32_t parentPropId, const STimeZone& zone,
                                 const SWCharString& text, TypeHolder::UrlVersion v)
    : CWireObject(text, v), m_parent(parent, Dunlib400::AddRef), m_parentPropId(parentPropId), m_zone(zone) {}

CPropWireObject::CPropWireObject(CPropWireObject* parent, int32_t parentPropId, const STimeZone& zone,
                                 const SAsciiString& text, TypeHolder::UrlVersion v)
    : CWireObject(text, v), m_parent(parent, Dunlib400::AddRef), m_parentPropId(parentPropId), m_zone(zone) {}

CPropWireObject::CPropWireObject(CPropWireObject* parent, int32_t parentPropId, const STimeZone& zone,
                                 const CWireObject& content, TypeHolder::UrlVersion v)
    : CWireObject(v), m_parent(parent, Dunlib400::AddRef), m_parentPropId(parentPropId), m_zone(zone) {
  Set(content, ePropNone, false);
}

// URL_VERSION_0 stands for "keep the source's version". The open children and m_mapped are not
// taken over, unlike in the copy constructor below.
CPropWireObject::CPropWireObject(const CPropWireObject* source, TypeHolder::UrlVersion v)
    : CWireObject(v == TypeHolder::URL_VERSION_0 ? source->GetUrlVersion() : v), m_zone(source->m_zone) {
  CS_Lock hold(source->m_lock);
  Set(*source, ePropNone, false);
  m_parent = source->m_parent;
  m_parentPropId = source->m_parentPropId;
  m_memberCountId = source->m_memberCountId;
  m_memberPrefix = source->m_memberPrefix;
}

CPropWireObject::CPropWireObject(const CPropWireObject& other)
    : CWireObject(other.GetUrlVersion()), m_zone(other.m_zone) {
  CS_Lock hold(other.m_lock);
  Set(other, ePropNone, false);
  // The child bags are shared, not cloned: both bags now refer to the same objects, whose m_parent
  // is left as it was.
  m_children = other.m_children;
  m_parent = other.m_parent;
  m_parentPropId = other.m_parentPropId;
  m_memberCountId = other.m_memberCountId;
  m_memberPrefix = other.m_memberPrefix;
  m_mapped = other.m_mapped;
}

CPropWireObject::~CPropWireObject() = default;

void CPropWireObject::RemoveAll() {
  // The children are detached before this bag's lock is taken, since detaching locks each child
  // and a parent's lock must not be held then.
  DetachChildren(TakeChildren());
  CS_Lock hold(m_lock);
  CWireObject::RemoveAll();
}

// --- typed values

template <class T>
bool CPropWireObject::GetTyped(int32_t id, T& value, int32_t& flags) const {
  CS_Lock hold(m_lock);
  // The delete flag is not tested here, so a caller has to look for it in flags. The VARIANT
  // overload of GetProperty does test it.
  return ReadValue(*this, id, value, &flags) != 0;
}

template <class T>
bool CPropWireObject::AddTyped(int32_t id, const T& value, int32_t flags) {
  CS_Lock hold(m_lock);
  T current{};
  int32_t currentFlags = 0;
  // A readable value blocks the add unless it is marked deleted, in which case the new value
  // replaces it.
  if (ReadValue(*this, id, current, &currentFlags) && !(currentFlags & kDeleteFlag)) return false;
  if (!WriteValue(*this, id, value, flags | kDirtyFlag)) return false;
  // Without this the bags above would not show that something inside them changed.
  MarkParentDirty(id);
  return true;
}

template <class T>
bool CPropWireObject::SetTyped(int32_t id, const T& value) {
  CS_Lock hold(m_lock);
  T current{};
  int32_t flags = 0;
  // AddTyped takes m_lock again on the same thread, so the lock has to be recursive. The new
  // property gets the dirty flag there.
  if (!ReadValue(*this, id, current, &flags)) return AddTyped(id, value, 0);
  // An equal value is not written and marks nothing dirty; at most the delete flag is taken off.
  if (current == value) return !(flags & kDeleteFlag) || ClearDeleteFlag(id);
  // The other flags survive the write: a hidden, deleted property comes out hidden and dirty.
  if (!WriteValue(*this, id, value, (flags & ~kDeleteFlag) | kDirtyFlag)) return false;
  MarkParentDirty(id);
  return true;
}

// Leaves the dirty bit alone. After RemoveProperty on a top-level bag has set both bits, setting
// the same value again clears only the delete bit, and the property still counts as changed.
bool CPropWireObject::ClearDeleteFlag(int32_t id) {
  HolderPtr h;
  if (!GetWriteProp(id, h)) return false;
  h->unsetPropBit(ePropDelete);
  return true;
}

bool CPropWireObject::GetProperty(int32_t id, SWCharString& value, int32_t& flags) const {
  return GetTyped(id, value, flags);
}
bool CPropWireObject::GetProperty(int32_t id, int32_t& value, int32_t& flags) const {
  return GetTyped(id, value, flags);
}
bool CPropWireObject::GetProperty(int32_t id, bool& value, int32_t& flags) const {
  CS_Lock hold(m_lock);
  // For this type an absent property also resets the caller's value to false; the result still
  // comes from GetTyped.
  if (!isExistingPropName(id)) value = false;
  return GetTyped(id, value, flags);
}
bool CPropWireObject::GetProperty(int32_t id, int16_t& value, int32_t& flags) const {
  return GetTyped(id, value, flags);
}
bool CPropWireObject::GetProperty(int32_t id, double& value, int32_t& flags) const {
  return GetTyped(id, value, flags);
}
bool CPropWireObject::GetProperty(int32_t id, SDateTime& value, int32_t& flags) const {
  return GetTyped(id, value, flags);
}

bool CPropWireObject::AddProperty(int32_t id, const SWCharString& value, int32_t flags) {
  return AddTyped(id, value, flags);
}
bool CPropWireObject::AddProperty(int32_t id, int32_t value, int32_t flags) { return AddTyped(id, value, flags); }
bool CPropWireObject::AddProperty(int32_t id, bool value, int32_t flags) { return AddTyped(id, value, flags); }
bool CPropWireObject::AddProperty(int32_t id, int16_t value, int32_t flags) { return AddTyped(id, value, flags); }
bool CPropWireObject::AddProperty(int32_t id, double value, int32_t flags) { return AddTyped(id, value, flags); }
bool CPropWireObject::AddProperty(int32_t id, const SDateTime& value, int32_t flags) {
  return AddTyped(id, value, flags);
}

bool CPropWireObject::SetProperty(int32_t id, const SWCharString& value) { return SetTyped(id, value); }
bool CPropWireObject::SetProperty(int32_t id, int32_t value) { return SetTyped(id, value); }
bool CPropWireObject::SetProperty(int32_t id, bool value) { return SetTyped(id, value); }
bool CPropWireObject::SetProperty(int32_t id, int16_t value) { return SetTyped(id, value); }
bool CPropWireObject::SetProperty(int32_t id, double value) { return SetTyped(id, value); }
bool CPropWireObject::SetProperty(int32_t id, const SDateTime& value) { return SetTyped(id, value); }

// --- VARIANT values

bool CPropWireObject::GetProperty(int32_t id, VARIANT& value, int32_t& flags) const {
  CS_Lock hold(m_lock);
  // Only a property absent from this bag is looked up in m_mapped. One marked deleted here is
  // present, so it hides the mapped one and the call returns false below.
  if (!isExistingPropName(id)) return m_mapped && m_mapped->GetProperty(id, value, flags);
  int32_t found = 0;
  if (!GetPropVARIANT(id, value, &found, &m_zone) || (found & kDeleteFlag)) return false;
  flags = found;
  return true;
}

bool CPropWireObject::AddProperty(int32_t id, const VARIANT& value, int32_t flags, bool markDirty) {
  CS_Lock hold(m_lock);
  ConstHolderPtr h;
  if (GetPropW(id, h) && !Has(*h, kDeleteFlag)) return false;
  // The caller's flags cannot add a property as deleted, and markDirty alone decides the dirty
  // bit, whatever flags says about it.
  flags &= ~kDeleteFlag;
  flags = markDirty ? (flags | kDirtyFlag) : (flags & ~kDirtyFlag);
  if (!SetPropVARIANT(id, value, flags, &m_zone)) return false;
  if (markDirty) MarkParentDirty(id);
  SetSpecialProperties(id, value);
  return true;
}

bool CPropWireObject::SetProperty(int32_t id, const VARIANT& value) {
  CS_Lock hold(m_lock);
  // A property found only in m_mapped is absent by this test, so the value is added here and the
  // mapped bag stays unchanged.
  if (!isExistingPropName(id)) return AddProperty(id, value, 0, true);
  Var current;
  int32_t flags = 0;
  if (!GetPropVARIANT(id, current, &flags, &m_zone)) return false;
  Var converted;
  // The property keeps its stored type. With a VT_I4 of 7 stored, the string "7" converts to 7,
  // compares equal and causes no write. If the conversion fails, the stored value stays, yet
  // SetSpecialProperties still receives the caller's value.
  if (FAILED(VariantChangeType(&converted, &value, 0, current.vt))) {
    SetSpecialProperties(id, value);
    return false;
  }
  if (EqualVariants(current, converted)) return !(flags & kDeleteFlag) || ClearDeleteFlag(id);
  const bool stored = SetPropVARIANT(id, converted, (flags & ~kDeleteFlag) | kDirtyFlag, &m_zone) != 0;
  if (stored) MarkParentDirty(id);
  SetSpecialProperties(id, value);
  return stored;
}

bool CPropWireObject::GetProperty(const SWCharStringCI& name, VARIANT& value, int32_t& flags) const {
  return detail::WithPropertyId(name, [&](int32_t id) { return GetProperty(id, value, flags); });
}

bool CPropWireObject::AddProperty(const SWCharStringCI& name, const VARIANT& value, int32_t flags, bool markDirty) {
  return detail::WithPropertyId(name, [&](int32_t id) { return AddProperty(id, value, flags, markDirty); });
}

bool CPropWireObject::SetProperty(const SWCharStringCI& name, const VARIANT& value) {
  return detail::WithPropertyId(name, [&](int32_t id) { return SetProperty(id, value); });
}

// Does nothing in this class. Its callers here hold m_lock and pass the value as the caller gave
// it, before any conversion.
void CPropWireObject::SetSpecialProperties(int32_t, const VARIANT&) {}

// --- flags and dirty marking

bool CPropWireObject::GetPropertyFlags(int32_t id, int32_t& flags) const {
  CS_Lock hold(m_lock);
  ConstHolderPtr h;
  // Follows the same rule as reading a VARIANT: m_mapped answers only for an absent property, not
  // for a deleted one.
  if (!GetPropW(id, h)) return m_mapped && m_mapped->GetPropertyFlags(id, flags);
  if (Has(*h, kDeleteFlag)) return false;
  flags = static_cast<int32_t>(h->getFlag());
  return true;
}

// Touches this bag's entry alone; telling the bags above is left to MarkParentDirty.
bool CPropWireObject::MarkPropertyDirty(int32_t id) {
  CS_Lock hold(m_lock);
  HolderPtr h;
  if (!GetWriteProp(id, h)) return false;
  h->setPropBit(ePropDirty);
  return true;
}

bool CPropWireObject::CleanupDirtyProperty(int32_t id) {
  CS_Lock hold(m_lock);
  HolderPtr h;
  if (!GetWriteProp(id, h)) return false;
  h->unsetPropBit(ePropDirty);
  return true;
}

// Marks, at each level up, the property that holds the bag below. If C is property 7 of B and B is
// property 3 of A, a change in C marks 7 in B and then 3 in A, where the climb ends for lack of a
// parent. The id is only passed along and does not choose what is marked.
void CPropWireObject::MarkParentDirty(int32_t id) {
  // Climbing: this bag's lock, then its parent's (the only order in which two are held).
  CS_Lock hold(m_lock);
  if (!m_parent) return;
  m_parent->MarkPropertyDirty(m_parentPropId);
  m_parent->MarkParentDirty(id);
}

void CPropWireObject::CleanupDirtyProperties() {
  CS_Lock hold(m_lock);
  CPropList ids;
  // The ids are collected first because clearing a flag can replace a holder in the bag while the
  // loop is running.
  GetPropertyIds(ids);
  for (int32_t id : ids) {
    ConstHolderPtr h;
    // Through copy on write: a holder shared with another bag keeps its flags there.
    if (GetPropW(id, h) && Has(*h, kDirtyFlag)) CleanupDirtyProperty(id);
  }
}

void CPropWireObject::UpdateUrlProps() {
  // The children are visited after this bag's lock is released: a descent
  // never holds a parent's lock while it takes a child's.
  Dunlib400::SIArray<Ptr> changed;
  {
    CS_Lock hold(m_lock);
    for (const auto& [id, child] : m_children) {
      ConstHolderPtr h;
      if (!GetPropW(id, h)) {
        Dunlib400::SAssert("propwireob", __LINE__, "FALSE");
        continue;
      }
      // The list holds its own reference to each child, which keeps it alive after the lock is
      // released even if another thread removes it from m_children.
      if (Has(*h, kDirtyFlag)) changed.push_back(child);
    }
  }
  for (const Ptr& child : changed) {
    child->CleanupDirtyProperties();
    child->UpdateUrlProps();
  }
}

SAsciiString CPropWireObject::MakeFullURLA() {
  // Making the text is not a pure read: dirty flags in open child bags may be cleared first.
  UpdateUrlProps();
  return MakeURLA(0, 0);
}

SWCharString CPropWireObject::MakeFullURLW() {
  UpdateUrlProps();
  return MakeURLW();
}

// --- child bags

CPropWireObject::PropWireObError CPropWireObject::GetPropertyBag(int32_t id, Ptr& bag) {
  CS_Lock hold(m_lock);
  // A bag already open is handed out again, so callers asking for the same id work on one object
  // and see each other's changes.
  if (auto open = m_children.find(id); open != m_children.end()) {
    bag = open->second;
    return PWO_OK;
  }
  ConstHolderPtr h;
  if (!GetPropW(id, h)) return PWO_NO_PROPERTY;
  const auto* holder = dynamic_cast<const WireObjectHolder*>(h.get());
  if (!holder || !(h->getFlag() & kBagFlag)) return PWO_NOT_A_BAG;
  Ptr child;
  try {
    // A holder still in text form is parsed into the child; otherwise the child is filled from the
    // bag object the holder carries.
    if (holder->isString()) {
      SAsciiString text;
      holder->ToString(text);
      child.reset(new CPropWireObject(this, id, m_zone, text, GetUrlVersion()));
    } else {
      CSmartRefCountPtr<const CWireObject> content = holder->value();
      if (!content) return PWO_NO_MEMORY;
      child.reset(new CPropWireObject(this, id, m_zone, *content, GetUrlVersion()));
    }
  } catch (const std::bad_alloc&) {
    return PWO_NO_MEMORY;
  }
  // Reached only with a fully built child. The failures above return before m_children or the
  // caller's bag is touched.
  UpdateExistingPropertyBag(id, child);
  m_children[id] = child;
  bag = child;
  return PWO_OK;
}

CPropWireObject::PropWireObError CPropWireObject::GetPropertyBag(const SWCharStringCI& name, Ptr& bag) {
  const std::optional<int32_t> id = detail::FindPropertyId(name);
  return id ? GetPropertyBag(*id, bag) : PWO_NO_PROPERTY;
}

bool CPropWireObject::AddPropertyBag(int32_t id) {
  Ptr bag;
  switch (GetPropertyBag(id, bag)) {
    case PWO_OK: return true;
    // An absent property is stored as an empty string with the bag flag, and no child object is
    // made until GetPropertyBag is called again. A property that exists but is no bag gives false.
    case PWO_NO_PROPERTY: return AddProperty(id, SWCharString(), static_cast<int32_t>(kBagFlag));
    default: return false;
  }
}

bool CPropWireObject::IsPropertyBagCreated(int32_t id, Ptr& bag) const {
  CS_Lock hold(m_lock);
  // Looks only among the bags already open and never opens one, unlike GetPropertyBag.
  auto open = m_children.find(id);
  if (open == m_children.end()) return false;
  bag = open->second;
  return true;
}

bool CPropWireObject::IsPropertyBagCreated(const SWCharStringCI& name, Ptr& bag) const {
  return detail::WithPropertyId(name, [&](int32_t id) { return IsPropertyBagCreated(id, bag); });
}

// Swapping empties m_children in one step under the lock, so the caller can then walk the returned
// map without holding it.
CPropWireObject::ChildMap CPropWireObject::TakeChildren() {
  CS_Lock hold(m_lock);
  ChildMap children;
  children.swap(m_children);
  return children;
}

// Call this without holding this bag's lock. It locks the children, while MarkParentDirty locks a
// child and then its parent; taking the two in opposite orders could deadlock.
void CPropWireObject::DetachChildren(const ChildMap& children) {
  for (const auto& entry : children) entry.second->RemoveChildReferences();
}

// Cuts the links to parents through the whole tree of open bags, which breaks the reference
// cycles. A bag someone still holds keeps its content, but its later changes no longer mark the
// former parent.
void CPropWireObject::RemoveChildReferences() {
  ChildMap children = TakeChildren();
  {
    CS_Lock hold(m_lock);
    m_parent.reset();
  }
  DetachChildren(children);
}

// --- copies, removal and renaming

bool CPropWireObject::CopyFrom(int32_t id, const CSmartRefCountPtr<const CWireObject>& source, const VARIANT* special) {
  CS_Lock hold(m_lock);
  const bool copied = CopyProp(id, source, false) != 0;
  // An open child reflects the value before the copy, so it is dropped even when copying fails.
  // The next GetPropertyBag builds a child from what the property holds then.
  m_children.erase(id);
  if (copied && special) SetSpecialProperties(id, *special);
  return copied;
}

bool CPropWireObject::CopyProperty(int32_t id, const Ptr& source, const VARIANT* special) {
  return CopyFrom(id, source, special);
}

bool CPropWireObject::CopyProperty(int32_t id, const CSmartRefCountPtr<CWireObject>& source, const VARIANT* special) {
  return CopyFrom(id, source, special);
}

bool CPropWireObject::RemoveProperty(int32_t id) {
  CS_Lock hold(m_lock);
  m_children.erase(id);
  // A bag with a parent really loses the entry, and the change shows through the dirty marks above
  // it. A bag without one keeps the entry, marked dirty and deleted, so the removal itself stays
  // visible; removing it a second time gives false.
  if (m_parent) {
    MarkParentDirty(id);
    return CWireObject::RemovePropW(id) != 0;
  }
  HolderPtr h;
  if (!GetWriteProp(id, h) || Has(*h, kDeleteFlag)) return false;
  h->setPropBit(ePropDirty);
  h->setPropBit(ePropDelete);
  return true;
}

bool CPropWireObject::RemoveProperty(const SWCharStringCI& name) {
  return detail::WithPropertyId(name, [&](int32_t id) { return RemoveProperty(id); });
}

bool CPropWireObject::RenameProperty(const SWCharStringCI& from, const SWCharStringCI& to) {
  CS_Lock hold(m_lock);
  const std::optional<int32_t> fromKey = detail::FindPropertyId(from);
  const std::optional<int32_t> toKey = detail::FindPropertyId(to);
  if (!fromKey || !toKey) return false;
  const int32_t fromId = *fromKey;
  const int32_t toId = *toKey;
  ConstHolderPtr target;
  // A live target is never overwritten, so renaming a live property to its own name also gives
  // false. A deleted target is replaced.
  if (GetPropW(toId, target) && !Has(*target, kDeleteFlag)) return false;
  // Holding the value makes RemoveProperty below change a copy of it, not this one.
  HolderPtr value;
  if (!GetWriteProp(fromId, value)) return false;
  if (auto open = m_children.find(fromId); open != m_children.end()) {
    Ptr child = open->second;
    m_children.erase(open);
    // The child climbs through m_parentPropId, so with the old id its changes would mark the wrong
    // property. It is moved before RemoveProperty, which erases whatever child is still under
    // fromId.
    child->m_parentPropId = toId;
    m_children[toId] = child;
  }
  RemoveProperty(fromId);
  value->setPropBit(ePropDirty);
  // The value goes in under the new id with its flags kept and the dirty bit added.
  SetPropW(toId, value);
  return true;
}

void CPropWireObject::GetPropertyArray(PropertyArray& array) { GetPropertyArrayHelper(array, false); }

void CPropWireObject::GetHiddenPropertyArray(PropertyArray& array) { GetPropertyArrayHelper(array, true); }

void CPropWireObject::GetPropertyArrayHelper(PropertyArray& array, bool hidden) {
  CS_Lock hold(m_lock);
  array.clear();
  for (PropIterator it = GetPropertyIteratorNoDeletes(); !it.IsEnd(); ++it) {
    // Each call lists one side only, hidden or visible, and the iterator has already passed over
    // deleted entries. A property whose name lookup fails is still listed, since that result is
    // not tested.
    if (Has(*it, kHiddenFlag) != hidden) continue;
    PropertyArrayElement element{{}, it.GetKey()};
    LookupProperty(element.id, element.name);
    array.push_back(std::move(element));
  }
}

// --- the top-level holder

CTopLevelPropWireObjectPtr& CTopLevelPropWireObjectPtr::operator=(const CTopLevelPropWireObjectPtr& other) {
  // Assigning the same bag must do nothing, because Detach would cut its children loose. For
  // another bag, the extra reference keeps it alive in case releasing the old one also destroys
  // other.
  if (other.m_bag != m_bag) {
    CPropWireObject::Ptr keep = other.m_bag;
    Detach();
    m_bag = keep;
  }
  return *this;
}

CTopLevelPropWireObjectPtr::~CTopLevelPropWireObjectPtr() { Detach(); }

void CTopLevelPropWireObjectPtr::Detach() {
  // The links have to be cut before the reference is dropped, or open children and their parents
  // would keep each other alive. This happens even if others still hold the bag, which then loses
  // its open children and its own parent link.
  if (m_bag) m_bag->RemoveChildReferences();
  m_bag.reset();
}

}  // namespace Zeplibhelper400
