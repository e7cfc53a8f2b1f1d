/*
 * Puts property bags through adding, setting, removing, renaming, copying and member lists, and
 * checks values together with their dirty and delete flags. A change marks its property dirty, and
 * a change in a child bag also marks the property that holds the child in each bag above it. A
 * removal in a top-level bag leaves the value in place with a delete flag. Tests therefore call
 * the cleanup methods between steps, so that the flags seen next come from the next change alone.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/propwireobject.h>

#include <string>
#include <thread>

#include <dunlib/logcapture.h>

using namespace Zeplibhelper400;
using Dunlib400::SDateTime;
using Dunlib400::SLogCapture;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;
using Ptr = CPropWireObject::Ptr;

namespace {

constexpr int32_t kDirty = CPropWireObject::kDirtyFlag;
constexpr int32_t kDelete = CPropWireObject::kDeleteFlag;
constexpr int32_t kHidden = CPropWireObject::kHiddenFlag;
constexpr int32_t kTotal = 32;  // SI_TOTAL

// Owns its VARIANT: the destructor frees the BSTR, so copying is barred, as two copies would free
// the same string.
struct Var : VARIANT {
  Var() { VariantInit(this); }
  explicit Var(int32_t value) : Var() {
    vt = VT_I4;
    lVal = value;
  }
  explicit Var(const char16_t* text) : Var() {
    vt = VT_BSTR;
    bstrVal = SysAllocString(text);
  }
  ~Var() { VariantClear(this); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

Ptr NewTop() { return Ptr(new CPropWireObject()); }

// Gives -1 for a property that is absent or deleted, and leaves the hidden flag out of the result.
int32_t FlagsOf(const CPropWireObject& bag, int32_t id) {
  int32_t flags = -1;
  if (!bag.GetPropertyFlags(id, flags)) return -1;
  return flags & (kDirty | kDelete);
}

// Flags including a delete flag (GetPropertyFlags does not show deleted ones).
int32_t StoredFlags(const CPropWireObject& bag, int32_t id) {
  SWCharString text;
  int32_t flags = -1;
  bag.GetPropString(id, text, &flags);
  return flags & (kDirty | kDelete);
}

// List members are properties named "1", "2" and so on, so this also finds the id behind a member
// number.
int32_t IdOf(const char16_t* name) { return CWireObject::LookupProperty(SWCharStringCI(name)); }

// Add and set of one value type: an add never replaces a live value; a set
// replaces a different value (dirty) and leaves an equal one alone except for
// a delete flag.
template <class T>
void CheckAddAndSet(const T& first, const T& second) {
  Ptr bag = NewTop();
  ASSERT_TRUE(bag->AddProperty(1, first, 0));
  EXPECT_EQ(StoredFlags(*bag, 1), kDirty);
  EXPECT_FALSE(bag->AddProperty(1, second, 0));
  T value{};
  int32_t flags = 0;
  ASSERT_TRUE(bag->GetProperty(1, value, flags));
  EXPECT_TRUE(value == first);

  // Without this cleanup the dirty flag from the add would hide whether setting an equal value
  // marks the property.
  bag->CleanupDirtyProperties();
  EXPECT_TRUE(bag->SetProperty(1, first));
  EXPECT_EQ(StoredFlags(*bag, 1), 0);
  EXPECT_TRUE(bag->RemoveProperty(1));
  EXPECT_EQ(StoredFlags(*bag, 1), kDirty | kDelete);
  // Cleanup takes away the dirty flag but not the deleted value, so the next set still finds an
  // equal value to compare with and to revive.
  bag->CleanupDirtyProperties();
  EXPECT_TRUE(bag->SetProperty(1, first));  // equal: only the delete flag goes
  EXPECT_EQ(StoredFlags(*bag, 1), 0);
  EXPECT_TRUE(bag->SetProperty(1, second));
  EXPECT_EQ(StoredFlags(*bag, 1), kDirty);
  ASSERT_TRUE(bag->GetProperty(1, value, flags));
  EXPECT_TRUE(value == second);

  EXPECT_TRUE(bag->RemoveProperty(1));
  EXPECT_TRUE(bag->AddProperty(1, first, 0));  // a deleted value may be added again
  EXPECT_EQ(StoredFlags(*bag, 1), kDirty);
  EXPECT_TRUE(bag->SetProperty(2, second));  // absent: added
  EXPECT_EQ(StoredFlags(*bag, 2), kDirty);
}

}  // namespace

TEST(CPropWireObject, AddAndSetPerValueType) {
  {
    SCOPED_TRACE("text");
    CheckAddAndSet(SWCharString(u"a"), SWCharString(u"A"));  // case counts
  }
  {
    SCOPED_TRACE("int");
    CheckAddAndSet<int32_t>(1, 2);
  }
  {
    SCOPED_TRACE("bool");
    CheckAddAndSet(true, false);
  }
  {
    SCOPED_TRACE("short");
    CheckAddAndSet<int16_t>(1, -1);
  }
  {
    SCOPED_TRACE("double");
    // Both numbers are exact in binary, so comparing them with == is reliable.
    CheckAddAndSet(0.5, 0.25);
  }
  {
    SCOPED_TRACE("date");
    CheckAddAndSet(SDateTime(2020, 1, 1, 0, 0, 0, 0, Dunlib400::TZ_UTC),
                   SDateTime(2020, 1, 2, 0, 0, 0, 0, Dunlib400::TZ_UTC));
  }
}

TEST(CPropWireObject, VariantValues) {
  Ptr bag = NewTop();
  // The last argument, false, adds the value without marking it dirty.
  ASSERT_TRUE(bag->AddProperty(1, Var(5), 0, false));
  EXPECT_EQ(StoredFlags(*bag, 1), 0);
  EXPECT_FALSE(bag->AddProperty(1, Var(6), 0, true));
  EXPECT_TRUE(bag->SetProperty(1, Var(u"5")));  // converted to the stored type: equal
  EXPECT_EQ(StoredFlags(*bag, 1), 0);
  // The text is converted to the stored integer type before it is compared and stored, so reading
  // it back gives 7 as a number. A text that cannot be converted is refused and leaves the 7 in
  // place.
  EXPECT_TRUE(bag->SetProperty(1, Var(u"7")));
  EXPECT_EQ(StoredFlags(*bag, 1), kDirty);
  EXPECT_FALSE(bag->SetProperty(1, Var(u"seven")));  // no conversion
  Var value;
  int32_t flags = 0;
  ASSERT_TRUE(bag->GetProperty(1, value, flags));
  EXPECT_EQ(value.lVal, 7);
  ASSERT_TRUE(bag->SetProperty(SWCharStringCI(u"SI_NAME"), Var(u"Report")));
  // SI_NAME and id 3 are the same property, so a value set by name can be read by number.
  ASSERT_TRUE(bag->GetProperty(3, value, flags));
  EXPECT_EQ(value.vt, VT_BSTR);
}

TEST(CPropWireObject, MappedBagAnswersWhatThisBagLacks) {
  Ptr bag = NewTop();
  Ptr mapped = NewTop();
  mapped->AddProperty(1, 11, kHidden);
  mapped->AddProperty(2, 22, 0);
  bag->AddProperty(2, 2, 0);
  // The removed value stays here with its delete flag, and that is what keeps the lookup from
  // going on to the mapped bag's 22.
  bag->RemoveProperty(2);
  bag->SetMappedProperties(mapped);
  Var value;
  int32_t flags = 0;
  ASSERT_TRUE(bag->GetProperty(1, value, flags));
  EXPECT_EQ(value.lVal, 11);
  EXPECT_FALSE(bag->GetProperty(2, value, flags));  // deleted here: not looked up there
  ASSERT_TRUE(bag->GetPropertyFlags(1, flags));
  // Both flags come from the mapped bag: hidden as passed to its add, and dirty because that add
  // marked it.
  EXPECT_EQ(flags, kHidden | kDirty);
  EXPECT_FALSE(bag->GetPropertyFlags(2, flags));
  // An empty pointer ends the mapping.
  bag->SetMappedProperties(Ptr());
  EXPECT_FALSE(bag->GetProperty(1, value, flags));
}

TEST(CPropWireObject, DirtClimbsThroughChildBags) {
  CTopLevelPropWireObjectPtr top(new CPropWireObject());
  ASSERT_TRUE(top->AddPropertyBag(10));
  Ptr child;
  ASSERT_EQ(top->GetPropertyBag(10, child), CPropWireObject::PWO_OK);
  Ptr again;
  ASSERT_EQ(top->GetPropertyBag(10, again), CPropWireObject::PWO_OK);
  // Opening the same bag twice must give one shared object, or changes made through one pointer
  // would not show through the other.
  EXPECT_EQ(again.get(), child.get());
  EXPECT_EQ(child->getParent().get(), top.get());
  EXPECT_EQ(child->getParentPropId(), 10);
  ASSERT_TRUE(child->AddPropertyBag(20));
  Ptr grandchild;
  ASSERT_EQ(child->GetPropertyBag(20, grandchild), CPropWireObject::PWO_OK);
  // Both levels are cleaned so that the dirt seen below can only have come from the grandchild.
  top->CleanupDirtyProperties();
  child->CleanupDirtyProperties();
  EXPECT_EQ(FlagsOf(*top, 10), 0);

  // One write marks three places: property 1 in the grandchild, property 20 in the child that
  // holds it, and property 10 in the top bag.
  ASSERT_TRUE(grandchild->SetProperty(1, SWCharString(u"deep")));
  EXPECT_EQ(FlagsOf(*grandchild, 1), kDirty);
  EXPECT_EQ(FlagsOf(*child, 20), kDirty);
  EXPECT_EQ(FlagsOf(*top, 10), kDirty);
  // The change shows in the top-level text; the full text cleans the children on the way.
  const std::string full(top->MakeFullURLA().view());
  EXPECT_NE(full.find("deep"), std::string::npos);
  EXPECT_EQ(FlagsOf(*child, 20), 0);
  // Writing the full text leaves the top bag's own flag set; it takes a cleanup call on the top
  // bag to clear it.
  EXPECT_EQ(FlagsOf(*top, 10), kDirty);

  top->AddProperty(11, SWCharString(u"text"), 0);
  // The result tells a property of another type from one that does not exist.
  EXPECT_EQ(top->GetPropertyBag(11, again), CPropWireObject::PWO_NOT_A_BAG);
  EXPECT_EQ(top->GetPropertyBag(12, again), CPropWireObject::PWO_NO_PROPERTY);
  EXPECT_TRUE(top->IsPropertyBagCreated(10, again));
  EXPECT_FALSE(top->IsPropertyBagCreated(11, again));
}

TEST(CPropWireObject, OpensNestedBagsFromTextAndFromBags) {
  Ptr top = NewTop();
  // Property 4 arrives as text inside the outer text and becomes a child bag when GetPropertyBag
  // asks for it.
  ASSERT_TRUE(top->Set(Dunlib400::SAsciiString("3&4={3&3=abc,0P},2z")));
  Ptr child;
  ASSERT_EQ(top->GetPropertyBag(4, child), CPropWireObject::PWO_OK);
  SWCharString text;
  int32_t flags = 0;
  ASSERT_TRUE(child->GetProperty(3, text, flags));
  EXPECT_EQ(text, u"abc");
  // This bag is put in as an object, not as text, so GetPropertyBag has to open it by another
  // route than property 4.
  top->SetPropBag(5, 0)->SetPropLong(1, 9, 0);  // decoded already
  ASSERT_EQ(top->GetPropertyBag(5, child), CPropWireObject::PWO_OK);
  int32_t value = 0;
  ASSERT_TRUE(child->GetProperty(1, value, flags));
  EXPECT_EQ(value, 9);
  // The top bag is in a plain Ptr, not in a CTopLevelPropWireObjectPtr that detaches the tree when
  // it goes, so the test cuts the links itself.
  top->RemoveChildReferences();
}

TEST(CPropWireObject, RemovalDependsOnTheLevel) {
  CTopLevelPropWireObjectPtr top(new CPropWireObject());
  top->AddProperty(1, 1, 0);
  top->CleanupDirtyProperties();
  EXPECT_TRUE(top->RemoveProperty(1));
  EXPECT_EQ(StoredFlags(*top, 1), kDirty | kDelete);
  // A value that is already deleted counts as absent, so the second removal fails just like that
  // of an id never added.
  EXPECT_FALSE(top->RemoveProperty(1));
  EXPECT_FALSE(top->RemoveProperty(2));

  top->AddPropertyBag(10);
  Ptr child;
  top->GetPropertyBag(10, child);
  child->AddProperty(1, 1, 0);
  // Clears the dirt that adding to the child left on property 10, so the flag checked below comes
  // from the removal.
  top->CleanupDirtyProperties();
  EXPECT_TRUE(child->RemoveProperty(SWCharStringCI(u"SI_DESCRIPTION")));
  EXPECT_FALSE(child->isExistingPropName(1));
  EXPECT_EQ(FlagsOf(*top, 10), kDirty);
  EXPECT_FALSE(child->RemoveProperty(1));
}

TEST(CPropWireObject, MemberListsInAChildBag) {
  CTopLevelPropWireObjectPtr top(new CPropWireObject());
  EXPECT_FALSE(top->AddMemberBag());  // no count
  top->AddPropertyBag(10);
  Ptr list;
  top->GetPropertyBag(10, list);
  // A count of zero makes the bag an empty list; without a count property, AddMemberBag fails as
  // it does on the top bag above.
  ASSERT_TRUE(list->SetMemberCount(0));
  ASSERT_TRUE(list->AddMemberBag());
  ASSERT_TRUE(list->AddMemberBag());
  int32_t count = 0;
  ASSERT_TRUE(list->GetMemberCount(count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(list->isBagProp(u"1"));
  EXPECT_TRUE(list->isBagProp(u"2"));

  Ptr member;
  ASSERT_TRUE(list->GetMemberBag(2, member));
  // Top and list are cleaned so that the write to member 2 alone accounts for the dirt on the
  // list's "2" and on the top bag's 10.
  top->CleanupDirtyProperties();
  list->CleanupDirtyProperties();
  ASSERT_TRUE(member->AddProperty(3, SWCharString(u"second"), 0));
  EXPECT_EQ(FlagsOf(*list, IdOf(u"2")), kDirty);
  EXPECT_EQ(FlagsOf(*top, 10), kDirty);

  // Member numbers run from 1 to the count, here 2, so 0 and 3 are refused and not clamped.
  EXPECT_FALSE(list->GetMemberBag(0, member));
  EXPECT_FALSE(list->GetMemberBag(3, member));
}

TEST(CPropWireObject, MemberValuesAndRemoval) {
  Ptr list = NewTop();
  // The count is kept in SI_TOTAL, and the empty prefix makes each member's name its bare number.
  ASSERT_TRUE(list->SetMemberManagedProperties(kTotal, SWCharStringCI()));
  for (const char16_t* text : {u"a", u"b", u"c"}) ASSERT_TRUE(list->AddMember(SWCharString(text)));
  SWCharString value;
  int32_t flags = 0;
  ASSERT_TRUE(list->GetMember(2, value, flags));
  EXPECT_EQ(value, u"b");
  EXPECT_FALSE(list->GetMember(0, value, flags));
  EXPECT_FALSE(list->GetMember(4, value, flags));
  ASSERT_TRUE(list->SetMember(2, SWCharString(u"B")));
  ASSERT_TRUE(list->GetMember(2, value, flags));
  EXPECT_EQ(value, u"B");

  // Later members move down one place: a, B, c becomes B, c, the count drops to 2, and the slot
  // left over at the end, 3, is marked deleted.
  ASSERT_TRUE(list->RemoveMember(1));
  int32_t count = 0;
  ASSERT_TRUE(list->GetMemberCount(count));
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(list->GetMember(1, value, flags));
  EXPECT_EQ(value, u"B");
  ASSERT_TRUE(list->GetMember(2, value, flags));
  EXPECT_EQ(value, u"c");
  EXPECT_EQ(StoredFlags(*list, IdOf(u"3")), kDirty | kDelete);  // a top-level bag keeps it to send
  EXPECT_FALSE(list->RemoveMember(3));

  // Member 3 is still there, deleted, as text: a new member 3 is added over it.
  Var text(u"d");
  ASSERT_TRUE(list->AddMember(text));
  Var back;
  ASSERT_TRUE(list->GetMember(3, back, flags));
  EXPECT_EQ(SWCharString(back.bstrVal), u"d");
  EXPECT_EQ(StoredFlags(*list, IdOf(u"3")), kDirty);
}

TEST(CPropWireObject, RemoveMemberOnASparseList) {
  Ptr list = NewTop();
  // The count says 5 while only members 1 to 3 exist, so a removal has to cope with gaps.
  list->SetProperty(kTotal, 5);  // more than there are
  for (int32_t i = 1; i <= 3; ++i) list->AddProperty(IdOf(std::u16string(1, static_cast<char16_t>(u'0' + i)).c_str()), i, 0);
  // Values 2 and 3 move down to members 1 and 2, and the count goes from 5 to 4 although members 4
  // and 5 never existed.
  ASSERT_TRUE(list->RemoveMember(1));
  int32_t count = 0, value = 0, flags = 0;
  ASSERT_TRUE(list->GetMemberCount(count));
  EXPECT_EQ(count, 4);
  ASSERT_TRUE(list->GetMember(2, value, flags));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(list->GetMember(4, value, flags));
  // Being within the count is not enough: the member itself must exist to be removed.
  EXPECT_FALSE(list->RemoveMember(4));  // member 4 is missing
}

TEST(CPropWireObject, MemberSettings) {
  Ptr bag = NewTop();
  // The count starts as text; naming 40 as the count property turns it into the number 3 and keeps
  // its hidden flag.
  bag->AddProperty(40, SWCharString(u"3"), kHidden);
  ASSERT_TRUE(bag->SetMemberManagedProperties(40, SWCharStringCI(u"SI_FILE")));
  EXPECT_TRUE(bag->isLongProp(40));
  int32_t count = 0, flags = 0;
  ASSERT_TRUE(bag->GetProperty(40, count, flags));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(flags & kHidden, kHidden);
  // A member's name is the prefix followed by its number.
  EXPECT_EQ(bag->GetMemberProp(2), SWCharStringCI(u"SI_FILE2"));
  // Property 41 does not exist yet, so the list starts with a count of 0.
  ASSERT_TRUE(bag->SetMemberManagedProperties(41, SWCharStringCI()));
  ASSERT_TRUE(bag->GetMemberCount(count));
  EXPECT_EQ(count, 0);
}

TEST(CPropWireObject, RenameProperty) {
  CTopLevelPropWireObjectPtr top(new CPropWireObject());
  // Capturing starts before the renames that fail, so the last check shows that a refused rename
  // logs no assertion either.
  SLogCapture capture;
  EXPECT_FALSE(top->RenameProperty(SWCharStringCI(u"SI_NAME"), SWCharStringCI(u"SI_DESCRIPTION")));  // no source
  top->AddProperty(3, SWCharString(u"name"), 0);
  top->AddProperty(1, SWCharString(u"description"), 0);
  EXPECT_FALSE(top->RenameProperty(SWCharStringCI(u"SI_NAME"), SWCharStringCI(u"SI_DESCRIPTION")));  // live target
  top->AddPropertyBag(10);
  Ptr child;
  top->GetPropertyBag(10, child);
  top->CleanupDirtyProperties();
  ASSERT_TRUE(top->RenameProperty(SWCharStringCI(u"SI_CUID"), SWCharStringCI(u"SI_NAME")) == false);
  // The form #10# names a property by its id. The old id stays behind as deleted and the new one
  // is dirty, so the rename shows as a removal and an addition.
  ASSERT_TRUE(top->RenameProperty(SWCharStringCI(u"#10#"), SWCharStringCI(u"#11#")));
  EXPECT_EQ(StoredFlags(*top, 10), kDirty | kDelete);
  EXPECT_EQ(StoredFlags(*top, 11), kDirty);
  Ptr moved;
  EXPECT_TRUE(top->IsPropertyBagCreated(11, moved));
  EXPECT_EQ(moved.get(), child.get());
  // The opened child must learn its new id, or its later changes would mark property 10 and not
  // 11; the write to the child below checks this.
  EXPECT_EQ(child->getParentPropId(), 11);
  top->CleanupDirtyProperties();
  child->AddProperty(1, 1, 0);
  EXPECT_EQ(FlagsOf(*top, 11), kDirty);
  EXPECT_TRUE(capture.Assertions().empty());
}

TEST(CPropWireObject, PropertyArraysSkipDeletedAndSplitHidden) {
  Ptr bag = NewTop();
  bag->AddProperty(1, 1, 0);
  bag->AddProperty(2, 2, kHidden);
  bag->AddProperty(3, 3, 0);
  bag->AddProperty(4, 4, kHidden);
  // Together with the adds this gives all four cases, visible or hidden and live or deleted, and
  // each array must return just its one live property.
  bag->RemoveProperty(3);
  bag->RemoveProperty(4);
  CPropWireObject::PropertyArray visible, hidden;
  bag->GetPropertyArray(visible);
  bag->GetHiddenPropertyArray(hidden);
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0].id, 1);
  EXPECT_EQ(visible[0].name, SWCharStringCI(u"SI_DESCRIPTION"));
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0].id, 2);
}

TEST(CPropWireObject, CopiesAndCopyProperty) {
  CTopLevelPropWireObjectPtr top(new CPropWireObject());
  top->AddProperty(1, 1, 0);
  top->AddPropertyBag(10);
  Ptr child;
  top->GetPropertyBag(10, child);
  // This constructor copies the properties but not the children already opened, unlike the plain
  // copy below, which shares the child objects.
  Ptr copy(new CPropWireObject(top.get(), TypeHolder::URL_VERSION_0));
  EXPECT_FALSE(copy->IsPropertyBagCreated(10, child));
  EXPECT_TRUE(copy->isExistingPropName(1));
  Ptr full(new CPropWireObject(*top));
  EXPECT_TRUE(full->IsPropertyBagCreated(10, child));
  // A shared child has one parent link, so its changes go on marking the source bag and not the
  // copy.
  EXPECT_EQ(child->getParent().get(), top.get());  // shared children still name the source

  // RemoveAll keeps the bag's own parent and detaches its children.
  Ptr grandchild;
  child->AddPropertyBag(20);
  child->GetPropertyBag(20, grandchild);
  child->RemoveAll();
  EXPECT_EQ(child->GetCount(), 0u);
  EXPECT_EQ(child->getParent().get(), top.get());
  EXPECT_EQ(grandchild->getParent().get(), nullptr);

  Ptr target = NewTop();
  EXPECT_TRUE(target->CopyProperty(1, top.ptr(), nullptr));
  // The source has no property 2, so nothing is copied and the call reports it.
  EXPECT_FALSE(target->CopyProperty(2, top.ptr(), nullptr));
  int32_t value = 0, flags = 0;
  ASSERT_TRUE(target->GetProperty(1, value, flags));
  EXPECT_EQ(value, 1);
}

TEST(CPropWireObject, TopLevelHolderDetachesTheTree) {
  Ptr child;
  {
    CTopLevelPropWireObjectPtr top(new CPropWireObject());
    top->AddPropertyBag(10);
    top->GetPropertyBag(10, child);
    // Copying the holder shares the tree; the tree is detached once both holders are gone.
    CTopLevelPropWireObjectPtr second = top;
    EXPECT_EQ(second.get(), top.get());
  }
  // The child outlives the top bag through its own pointer, so its parent link must be cleared and
  // not left dangling.
  EXPECT_EQ(child->getParent().get(), nullptr);
}

// Two threads change one tree at once: each its own child, one child both,
// and the top bag's own properties; dirt climbs from every side.
TEST(CPropWireObject, TwoThreadsOnOneTree) {
  CTopLevelPropWireObjectPtr top(new CPropWireObject());
  Ptr children[3];
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(top->AddPropertyBag(10 + i));
    ASSERT_EQ(top->GetPropertyBag(10 + i, children[i]), CPropWireObject::PWO_OK);
    ASSERT_TRUE(children[i]->SetMemberCount(0));
  }
  constexpr int kRounds = 300;
  // Each thread is the only writer of children[own] and of its topId, so their final values are
  // exact. children[2] is written by both, and the other thread's child is read while it changes.
  auto work = [&](int32_t own, int32_t topId) {
    for (int32_t round = 1; round <= kRounds; ++round) {
      children[own]->SetProperty(1, round);
      children[own]->AddMember(round);
      // The text changes each round, from b up to z at round 25 and on to a at round 26, so each
      // set really replaces a value.
      children[2]->SetProperty(100 + own, SWCharString(std::u16string(1, static_cast<char16_t>(u'a' + round % 26))));
      children[2]->AddMember(own);
      top->SetProperty(topId, round);
      int32_t value = 0, flags = 0;
      children[1 - own]->GetProperty(1, value, flags);
      // Cleans in rounds 25, 75 and so on up to 275. The 25 rounds after the last cleanup mark the
      // property again, which is why the final check can expect it dirty.
      if (round % 50 == 25) top->CleanupDirtyProperty(10 + own);
    }
  };
  std::thread first(work, 0, 1);
  std::thread second(work, 1, 2);
  first.join();
  second.join();

  int32_t count = 0, value = 0, flags = 0;
  ASSERT_TRUE(children[2]->GetMemberCount(count));
  // AddMember chains locked calls, no transaction: two threads may race for one number.
  EXPECT_GE(count, 1);
  // Two threads adding once in each of 300 rounds can reach 600 at most, and lost numbers only
  // lower the count.
  EXPECT_LE(count, 2 * kRounds);
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(children[i]->GetMemberCount(count));
    EXPECT_EQ(count, kRounds);
    ASSERT_TRUE(top->GetProperty(1 + i, value, flags));
    EXPECT_EQ(value, kRounds);
  }
  for (int32_t id : {10, 11, 12}) EXPECT_EQ(FlagsOf(*top, id), kDirty);
}
