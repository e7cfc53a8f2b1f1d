#ifndef ZEPLIBHELPER_PROPWIREOBJECT_H
#define ZEPLIBHELPER_PROPWIREOBJECT_H

// CPropWireObject: the locked property bag that hosts and the framework
// layers edit. A CWireObject with
//  - its own re-entrant lock (CS_Wrapper), taken by every accessor;
//  - change tracking: writes that change a value set ePropDirty; removing a
//    property of a top-level bag keeps it flagged dirty and deleted (to be
//    sent), in a child bag it goes at once;
//  - child bags: GetPropertyBag opens the nested bag of a property as a
//    CPropWireObject whose changes show in this bag's texts; a change deep in
//    a tree marks the holding property of every ancestor dirty;
//  - numbered member lists: a count property (SI_TOTAL unless
//    SetMemberManagedProperties says otherwise) and members prefix + 1..n;
//  - a time zone for VARIANT dates and an optional mapped bag that VARIANT
//    and flag reads ask when this bag lacks the property.
//
// A tree is a reference cycle (children hold their parent, the parent its
// children): RemoveChildReferences breaks it, and CTopLevelPropWireObjectPtr
// calls it when it lets go of a top-level bag.
//
// Thread safety: every operation on values, flags, the child map and the
// dirty state holds this bag's lock, except the member operations other than
// RemoveMember (they chain locked calls), GetMemberProp, the time zone,
// parent and mapped-bag accessors, and the encoding step of MakeFullURLA/W.
// Lock order: a child's lock before its parent's. Dirty marking climbs with
// the child's lock held while the parent's is taken; the descending
// operations (RemoveChildReferences, RemoveAll, UpdateUrlProps) release a
// bag's lock before they visit its children, so climbing and descending may
// run on one tree from different threads. A VARIANT or flag read that falls
// back to the mapped bag takes its lock while holding this one (a mapped bag
// must not be an ancestor). CopyProperty's source and the encodings' child
// bags are read without their locks: they must not change meanwhile.
//
//   CTopLevelPropWireObjectPtr row(new CPropWireObject());
//   row->SetProperty(3, SWCharString(u"Report"));        // dirty
//   CSmartRefCountPtr<CPropWireObject> config;
//   if (row->GetPropertyBag(2237, config) == CPropWireObject::PWO_OK)
//     config->SetProperty(1924, 5);                      // 2237 becomes dirty

#include <cstdint>
#include <optional>

#include <dunlib/containers.h>
#include <dunlib/datetime.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <dunlib/sync.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class CPropWireObject : public CWireObject {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<CPropWireObject>;

  enum PropWireObError { PWO_OK = 0, PWO_NO_MEMORY = 1, PWO_NO_PROPERTY = 2, PWO_NOT_A_BAG = 3 };

  struct PropertyArrayElement {
    Dunlib400::SWCharStringCI name;
    int32_t id;
  };
  using PropertyArray = Dunlib400::SIArray<PropertyArrayElement>;

  static constexpr int32_t kDirtyFlag = 0x20000000;
  static constexpr int32_t kDeleteFlag = 0x04000000;
  static constexpr int32_t kHiddenFlag = 0x01000000;
  static constexpr int32_t kMemberCountId = 32;  // SI_TOTAL

  // An empty top-level bag (version 3, local time zone).
  CPropWireObject();
  CPropWireObject(const Dunlib400::STimeZone& zone, TypeHolder::UrlVersion v);
  // Child bags of `parent` (counted) under parentPropId, from a text or as a
  // copy of content's properties.
  CPropWireObject(CPropWireObject* parent, int32_t parentPropId, const Dunlib400::STimeZone& zone,
                  const Dunlib400::SWCharString& text, TypeHolder::UrlVersion v);
  CPropWireObject(CPropWireObject* parent, int32_t parentPropId, const Dunlib400::STimeZone& zone,
                  const Dunlib400::SAsciiString& text, TypeHolder::UrlVersion v);
  CPropWireObject(CPropWireObject* parent, int32_t parentPropId, const Dunlib400::STimeZone& zone,
                  const CWireObject& content, TypeHolder::UrlVersion v);
  // source's properties (v 0: its version), parent, parent property id, time
  // zone and member settings; no child bags, no mapped bag.
  CPropWireObject(const CPropWireObject* source, TypeHolder::UrlVersion v);
  // Everything, the child map and mapped bag shared; the children still name
  // the source as their parent.
  CPropWireObject(const CPropWireObject& other);
  CPropWireObject& operator=(const CPropWireObject&) = delete;

  // Keeps the parent link, drops the child bags, then every property.
  void RemoveAll() override;

  virtual void GetPropertyArray(PropertyArray& array);
  virtual void GetHiddenPropertyArray(PropertyArray& array);
  // The non-deleted properties whose hidden flag equals `hidden`, in id order.
  virtual void GetPropertyArrayHelper(PropertyArray& array, bool hidden);
  virtual PropWireObError GetPropertyBag(int32_t id, Ptr& bag);
  virtual PropWireObError GetPropertyBag(const Dunlib400::SWCharStringCI& name, Ptr& bag);
  virtual bool RemoveProperty(const Dunlib400::SWCharStringCI& name);
  virtual bool RemoveProperty(int32_t id);
  // Set or clear ePropDirty on one property; false when it is absent.
  virtual bool MarkPropertyDirty(int32_t id);
  virtual bool CleanupDirtyProperty(int32_t id);
  // Drops the child bags (recursively) and the parent link.
  virtual void RemoveChildReferences();
  // Clears ePropDirty on every property of this bag (not of its children).
  virtual void CleanupDirtyProperties();
  // Marks the holding property of every ancestor dirty.
  virtual void MarkParentDirty(int32_t id);

  // Typed values. A reader gives the flag word without the kind bits; an add
  // fails on a live (not deleted) value; a set adds, or replaces a different
  // value (dirty, not deleted, ancestors marked), or only clears the delete
  // flag of an equal one.
  bool GetProperty(int32_t id, Dunlib400::SWCharString& value, int32_t& flags) const;
  bool GetProperty(int32_t id, int32_t& value, int32_t& flags) const;
  bool GetProperty(int32_t id, bool& value, int32_t& flags) const;  // false when absent
  bool GetProperty(int32_t id, int16_t& value, int32_t& flags) const;
  bool GetProperty(int32_t id, double& value, int32_t& flags) const;
  bool GetProperty(int32_t id, Dunlib400::SDateTime& value, int32_t& flags) const;
  // In the bag's time zone; a deleted property gives false, an absent one the mapped bag's answer.
  bool GetProperty(int32_t id, VARIANT& value, int32_t& flags) const;
  bool AddProperty(int32_t id, const Dunlib400::SWCharString& value, int32_t flags);
  bool AddProperty(int32_t id, int32_t value, int32_t flags);
  bool AddProperty(int32_t id, bool value, int32_t flags);
  bool AddProperty(int32_t id, int16_t value, int32_t flags);
  bool AddProperty(int32_t id, double value, int32_t flags);
  bool AddProperty(int32_t id, const Dunlib400::SDateTime& value, int32_t flags);
  bool AddProperty(int32_t id, const VARIANT& value, int32_t flags, bool markDirty);
  bool SetProperty(int32_t id, const Dunlib400::SWCharString& value);
  bool SetProperty(int32_t id, int32_t value);
  bool SetProperty(int32_t id, bool value);
  bool SetProperty(int32_t id, int16_t value);
  bool SetProperty(int32_t id, double value);
  bool SetProperty(int32_t id, const Dunlib400::SDateTime& value);
  bool SetProperty(int32_t id, const VARIANT& value);
  bool GetProperty(const Dunlib400::SWCharStringCI& name, VARIANT& value, int32_t& flags) const;
  bool AddProperty(const Dunlib400::SWCharStringCI& name, const VARIANT& value, int32_t flags, bool markDirty);
  bool SetProperty(const Dunlib400::SWCharStringCI& name, const VARIANT& value);

  // Flags without the kind bits of a live property; an absent one asks the mapped bag.
  bool GetPropertyFlags(int32_t id, int32_t& flags) const;
  // Opens the nested bag, adding an empty one when the property is absent.
  bool AddPropertyBag(int32_t id);
  bool IsPropertyBagCreated(int32_t id, Ptr& bag) const;
  bool IsPropertyBagCreated(const Dunlib400::SWCharStringCI& name, Ptr& bag) const;
  bool CopyProperty(int32_t id, const Ptr& source, const VARIANT* special);
  bool CopyProperty(int32_t id, const Dunlib400::CSmartRefCountPtr<CWireObject>& source, const VARIANT* special);
  // Moves from's value (dirty) to `to`. False when `to` is live or `from` is absent.
  bool RenameProperty(const Dunlib400::SWCharStringCI& from, const Dunlib400::SWCharStringCI& to);
  // The whole tree's text, after clearing the dirty flags of changed children.
  Dunlib400::SAsciiString MakeFullURLA();
  Dunlib400::SWCharString MakeFullURLW();

  const Dunlib400::STimeZone& GetTimeZone() const noexcept { return m_zone; }
  int32_t getParentPropId() const noexcept { return m_parentPropId; }
  Dunlib400::CSmartRefCountPtr<const CPropWireObject> getParent() const { return m_parent; }
  Ptr GetMappedProperties() const { return m_mapped; }
  void SetMappedProperties(const Ptr& mapped) { m_mapped = mapped; }

  // Member lists: member n is the property named prefix + n (decimal).
  Dunlib400::SWCharStringCI GetMemberProp(int32_t n) const;
  bool GetMemberCount(int32_t& count) const;
  bool SetMemberCount(int32_t count);
  // A count held as decimal text becomes an int; a missing one is set to 0.
  bool SetMemberManagedProperties(int32_t countId, Dunlib400::SWCharStringCI prefix);
  bool GetMember(int32_t n, Dunlib400::SWCharString& value, int32_t& flags) const;
  bool GetMember(int32_t n, int32_t& value, int32_t& flags) const;
  bool GetMember(int32_t n, VARIANT& value, int32_t& flags) const;
  bool AddMember(const Dunlib400::SWCharString& value);
  bool AddMember(const int32_t& value);
  bool AddMember(const VARIANT& value);
  bool SetMember(int32_t n, const Dunlib400::SWCharString& value);
  bool SetMember(int32_t n, const int32_t& value);
  bool SetMember(int32_t n, const VARIANT& value);
  bool GetMemberBag(int32_t n, Ptr& bag);
  bool AddMemberBag();
  // Removes member n and moves the members after it down by one.
  bool RemoveMember(int32_t n);

 protected:
  ~CPropWireObject() override;

  // A hook for derived bags on values written through VARIANTs and copies; nothing here.
  virtual void SetSpecialProperties(int32_t id, const VARIANT& value);
  // Cleans the dirty flags inside every child whose holding property is dirty.
  virtual void UpdateUrlProps();

 private:
  template <class T>
  bool GetTyped(int32_t id, T& value, int32_t& flags) const;
  template <class T>
  bool AddTyped(int32_t id, const T& value, int32_t flags);
  template <class T>
  bool SetTyped(int32_t id, const T& value);
  template <class T>
  bool GetMemberTyped(int32_t n, T& value, int32_t& flags) const;
  template <class T>
  bool AddMemberTyped(const T& value);
  template <class T>
  bool SetMemberTyped(int32_t n, const T& value);
  bool ClearDeleteFlag(int32_t id);
  bool InMemberRange(int32_t n, int32_t& count) const;
  // The id of member n; none when its name can get no id (the dynamic ids are used up).
  std::optional<int32_t> MemberId(int32_t n) const;
  bool CopyFrom(int32_t id, const Dunlib400::CSmartRefCountPtr<const CWireObject>& source, const VARIANT* special);
  using ChildMap = Dunlib400::SIMap<int32_t, Ptr>;
  // Empties the child map under the lock; the children are detached after it is released.
  ChildMap TakeChildren();
  static void DetachChildren(const ChildMap& children);

  ChildMap m_children;
  Ptr m_parent;
  int32_t m_parentPropId = 0;
  Dunlib400::STimeZone m_zone;
  int32_t m_memberCountId = kMemberCountId;
  Dunlib400::SWCharStringCI m_memberPrefix;
  mutable Dunlib400::CS_Wrapper m_lock;
  Ptr m_mapped;
};

// Holds one counted reference to a top-level bag. Built from a pointer it
// adopts the caller's reference; copies add one. Letting go of the bag
// (destruction, assignment) first detaches its whole tree
// (RemoveChildReferences), even while other holders remain.
class CTopLevelPropWireObjectPtr {
 public:
  CTopLevelPropWireObjectPtr() noexcept = default;
  explicit CTopLevelPropWireObjectPtr(CPropWireObject* adopted) noexcept : m_bag(adopted) {}
  CTopLevelPropWireObjectPtr(const CTopLevelPropWireObjectPtr& other) noexcept = default;
  CTopLevelPropWireObjectPtr& operator=(const CTopLevelPropWireObjectPtr& other);
  ~CTopLevelPropWireObjectPtr();

  CPropWireObject* get() const noexcept { return m_bag.get(); }
  CPropWireObject* operator->() const noexcept { return m_bag.get(); }
  CPropWireObject& operator*() const noexcept { return *m_bag; }
  explicit operator bool() const noexcept { return static_cast<bool>(m_bag); }
  const CPropWireObject::Ptr& ptr() const noexcept { return m_bag; }

 private:
  void Detach();

  CPropWireObject::Ptr m_bag;
};

}  // namespace Zeplibhelper400

#endif
