/*
 * Checks how CWireObject combines bags: applying and appending deltas, refreshing and subtracting
 * them, merging single properties, and copying. A delta is itself a bag, in which a property
 * flagged kDelete is a marker for a removal; the operations differ mainly in whether they carry
 * such a marker out or copy it. Copies share holders and nested bags with their source until one
 * side writes, so several tests also check that the source stayed as it was. The first test builds
 * deltas with a generator of its own and runs on random bags, the rest use small bags written as
 * text.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/wireobjectholder.h>

#include <random>
#include <string>

#include <dunlib/logcapture.h>
#include <support/bagtest.h>

using namespace Zeplibhelper400;
using bagtest::BagPtr;
using bagtest::NewBag;
using bagtest::ReadBag;
using bagtest::TestBag;
using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SLogCapture;
using Dunlib400::SWCharString;
using IdSet = CWireObject::IdSet;

namespace {

// Held in a variable so that the registration runs during static initialization, ahead of the
// tests; googletest deletes the environment.
const testing::Environment* const kOrb = testing::AddGlobalTestEnvironment(new bagtest::OrbEnvironment);

constexpr uint32_t kDelete = 0x04000000;
constexpr uint32_t kBag = 0x08000000;
// Unlike kDelete, this bit sits on a property that still has its value, and CopyProp carries it
// along when its last argument is true.
constexpr uint32_t kWasDeleted = 0x00100000;

// Copies the characters into a std::string at once, so the result doesn't depend on the lifetime
// of what MakeURLA returned. Nested bags are part of the text, so one comparison covers the whole
// tree.
std::string Text(const CWireObject& bag) { return std::string(bag.MakeURLA().view()); }

// A copy sharing src's holders.
BagPtr Copy(const CWireObject& src) { return BagPtr(new TestBag(src, TypeHolder::URL_VERSION_0)); }

// The delta that turns `from` into `to`: changed and new properties, markers
// for removed ones, nested deltas for bags on both sides.
BagPtr MakeDelta(const TestBag& from, const TestBag& to) {
  // For example, from {1=a, 2=b} to {1=c} the delta holds 1=c and a marker for 2; unchanged
  // properties leave no entry.
  BagPtr delta = NewBag();
  for (auto it = to.GetPropertyIterator(); !it.IsEnd(); ++it) {
    const int32_t id = it.GetKey();
    auto old = from.Holder(id);
    const TypeHolder& now = *it;
    const bool bags = old && (old->getFlag() & kBag) && (now.getFlag() & kBag);
    if (bags) {
      // GetPropBag yields a plain CWireObject, so both sides are wrapped by Copy into the TestBag
      // that the recursion needs.
      BagPtr nested = MakeDelta(*Copy(*from.GetPropBag(id)), *Copy(*to.GetPropBag(id)));
      // An empty nested delta is dropped, so an unchanged nested bag isn't listed.
      if (nested->GetCount() != 0) delta->PutBag(id, nested);
    } else if (!old || old->getKind() != now.getKind() || old->compare(&now) != 0 ||
               old->getFlag() != now.getFlag()) {
      delta->SetPropW(id, it.GetValue());
    }
  }
  for (auto it = from.GetPropertyIterator(); !it.IsEnd(); ++it)
    if (!to.isExistingPropName(it.GetKey())) delta->MarkPropDeleted(it.GetKey());
  return delta;
}

// A random bag: ids 1..12 holding longs, texts, doubles, booleans and (depth
// permitting) nested bags.
void Fill(TestBag& bag, std::mt19937& random, int depth) {
  // At depth 0 the kind stops at 3, which rules out the nested case and ends the recursion. Ids
  // may repeat, and a later value replaces an earlier one, so a bag can end up with fewer
  // properties than count drew.
  std::uniform_int_distribution<int> kind(0, depth > 0 ? 4 : 3), value(0, 5), count(2, 8), id(1, 12);
  for (int n = count(random); n > 0; --n) {
    const int32_t key = id(random);
    switch (kind(random)) {
      case 0: bag.Put(key, int32_t{value(random)}); break;
      case 1: bag.PutText(key, value(random) % 2 ? u"abc" : u"x y"); break;
      // Halves from 0 to 2.5 are exact in binary, so no rounding can disturb the comparison of
      // texts.
      case 2: bag.Put(key, value(random) / 2.0); break;
      case 3: bag.Put(key, value(random) % 2 == 0); break;
      default: {
        BagPtr nested = NewBag();
        Fill(*nested, random, depth - 1);
        bag.PutBag(key, nested);
      }
    }
  }
}

// `bag` edited at random: values changed, properties removed and added,
// nested bags edited in place.
void Edit(TestBag& bag, std::mt19937& random, int depth) {
  // Ids reach 14 while Fill stops at 12, which makes room for properties that are surely new. An
  // action of 3 on something other than a bag changes nothing.
  std::uniform_int_distribution<int> action(0, 3), id(1, 14), value(0, 9);
  for (int n = 0; n < 4; ++n) {
    const int32_t key = id(random);
    switch (action(random)) {
      case 0: bag.RemovePropW(key); break;
      case 1: bag.Put(key, int32_t{value(random)}); break;
      case 2: bag.PutText(key, value(random) % 2 ? u"new" : u"abc"); break;
      default:
        if (depth > 0 && bag.isBagProp(key)) {
          // The nested bag is copied, edited and put back, because the one in the bag may be
          // shared with the bag it was copied from.
          BagPtr nested = Copy(*bag.GetPropBag(key));
          Edit(*nested, random, depth - 1);
          bag.PutBag(key, nested);
        }
    }
  }
}

// A merge asks its destination through this hook before it takes a property over. The bag refuses
// id 7 and records the masks it was given; the list is mutable because the hook is const.
class RefusingBag : public TestBag {
 public:
  using TestBag::TestBag;
  bool PropertyMergeShouldFail(int32_t id, const ConstHolderPtr&, uint32_t mask) const override {
    masks.push_back(mask);
    return id == 7;
  }
  mutable std::vector<uint32_t> masks;
};

// The using declarations make these two members public here so that tests can call them directly.
class MergingBag : public TestBag {
 public:
  using TestBag::TestBag;
  using CWireObject::MergeWireProp;
  using CWireObject::UpdateExistingPropertyBag;
};

}  // namespace

// The property under test is that applying delta(a, b) to a copy of a gives b, for 200 seeds. A
// failing seed can be repeated with the same standard library; another one may draw different bags
// from it.
TEST(CWireObject, AppliedDeltaTurnsOneBagIntoTheOther) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    BagPtr a = NewBag();
    Fill(*a, random, 2);
    BagPtr b = Copy(*a);
    Edit(*b, random, 2);
    // Target and again share a's holders, so a merge that wrote into a shared holder would change
    // this text.
    const std::string before = Text(*a);
    BagPtr delta = MakeDelta(*a, *b);
    BagPtr target = Copy(*a);
    CWireObject::ApplyDelta(*target, *delta, IdSet());
    EXPECT_EQ(Text(*target), Text(*b));
    EXPECT_EQ(Text(*a), before);  // the source of the copy is untouched
    // The delta survives its own text: read back, it does the same.
    BagPtr travelled = ReadBag(std::string(delta->MakeURLA().view()).c_str());
    BagPtr again = Copy(*a);
    CWireObject::ApplyDelta(*again, *travelled, IdSet());
    EXPECT_EQ(Text(*again), Text(*b));
  }
}

// ApplyDelta carries a marker out where the target has the property, and stores the marker where
// it doesn't. AppendWireObject stores it even over an existing value. An excluded id is left alone
// while the others are still applied.
TEST(CWireObject, DeletionMarkersAreEnactedOrCopied) {
  BagPtr delta = NewBag();
  delta->MarkPropDeleted(5);
  delta->Put(6, int32_t{60});

  BagPtr target = ReadBag("3&5=abc,0P&6=1,03");
  CWireObject::ApplyDelta(*target, *delta, IdSet());
  EXPECT_FALSE(target->isExistingPropName(5));
  EXPECT_EQ(target->Text(6), "60");

  BagPtr lacking = NewBag();
  CWireObject::ApplyDelta(*lacking, *delta, IdSet());
  EXPECT_EQ(lacking->Flags(5), kDelete);  // a marker for a property the target lacks stays a marker

  BagPtr appended = ReadBag("3&5=abc,0P");
  CWireObject::AppendWireObject(*appended, *delta);
  EXPECT_EQ(appended->Flags(5), kDelete);
  EXPECT_EQ(appended->Kind(5), 27);

  BagPtr excluded = ReadBag("3&5=abc,0P&6=1,03");
  CWireObject::ApplyDelta(*excluded, *delta, IdSet{5});
  EXPECT_EQ(excluded->Text(5), "abc");
  EXPECT_EQ(excluded->Text(6), "60");
}

// The delta changes one of ten nested properties. Both ApplyDelta and AppendWireObject must keep
// the other nine, so the count stays 10 and id 3 becomes 300.
TEST(CWireObject, NestedDeltasMergePropertyByProperty) {
  BagPtr nested = NewBag();
  for (int32_t id = 1; id <= 10; ++id) nested->Put(id, id);
  BagPtr target = NewBag();
  target->PutBag(4, nested);
  BagPtr change = NewBag();
  change->Put(3, int32_t{300});
  BagPtr delta = NewBag();
  delta->PutBag(4, change);

  BagPtr applied = Copy(*target);
  CWireObject::ApplyDelta(*applied, *delta, IdSet());
  BagPtr appended = Copy(*target);
  CWireObject::AppendWireObject(*appended, *delta);
  for (const BagPtr& bag : {applied, appended}) {
    auto result = bag->GetPropBag(4);
    EXPECT_EQ(result->GetCount(), 10u);
    int32_t value = 0;
    result->GetPropLong(3, value);
    EXPECT_EQ(value, 300);
  }
  int32_t original = 0;
  target->GetPropBag(4)->GetPropLong(3, original);
  EXPECT_EQ(original, 3);  // copy on write kept the shared nested bag

  BagPtr replaced = Copy(*target);
  IdSet failed;
  // With these arguments the delta's nested bag takes the place of the target's as a whole, which
  // leaves one property where there were ten.
  delta->MergeObjectTo(replaced.get(), IdSet(), true, false, 0, failed, true);
  EXPECT_EQ(replaced->GetPropBag(4)->GetCount(), 1u);
}

TEST(CWireObject, RefusedPropertiesAreCollected) {
  BagPtr source = ReadBag("3&3=a,0P&7=b,0P&9=c,0P");
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    CSmartRefCountPtr<RefusingBag> dest(new RefusingBag());
    // Starts with an unrelated id, because the merge must add to the caller's set and not clear
    // it.
    IdSet failed{1};
    source->MergeObjectTo(dest.get(), IdSet(), false, true, 0x55, failed, stop);
    EXPECT_EQ(failed, (IdSet{1, 7}));
    EXPECT_TRUE(dest->isExistingPropName(3));
    EXPECT_FALSE(dest->isExistingPropName(7));
    // Id 9 comes after the refused 7, so it arrives only if the merge is told to go on; id 3 was
    // merged before and stays in both cases.
    EXPECT_EQ(dest->isExistingPropName(9), stop ? 0 : 1);
    EXPECT_EQ(dest->masks.front(), 0x55u);
  }
  // A refusal inside a nested bag marks the holding id.
  BagPtr outer = NewBag();
  outer->PutBag(4, source);
  BagPtr dest = NewBag();
  dest->PutBag(4, CSmartRefCountPtr<CWireObject>(new RefusingBag()));
  IdSet failed;
  outer->MergeObjectTo(dest.get(), IdSet(), false, true, 0, failed, false);
  // The caller sees the 4 of the outer bag, not the inner 7, so the set alone doesn't tell which
  // nested property was refused.
  EXPECT_EQ(failed, IdSet{4});
}

// A read-only nested bag isn't collected as a refused id: the exception leaves ApplyDelta, and the
// caller has to handle it.
TEST(CWireObject, ReadOnlyNestedBagEndsTheMerge) {
  BagPtr delta = NewBag();
  delta->PutBag(4, ReadBag("3&3=a,0P"));
  BagPtr target = NewBag();
  target->SetPropBag(4, static_cast<int32_t>(0x80000000));
  SLogCapture capture;
  EXPECT_THROW(CWireObject::ApplyDelta(*target, *delta, IdSet()), CWireObject::ReadOnlyProperty);
}

// The delta decides which ids matter and the source supplies their values: 1 becomes 11, 2 turns
// into a marker because the source lacks it, and 5 is not added.
TEST(CWireObject, UpdateDeltaRefreshesFromTheSource) {
  BagPtr original = ReadBag("3&1=1,03&2=2,03");
  BagPtr delta = Copy(*original);
  BagPtr src = ReadBag("3&1=11,03&5=5,03");
  CWireObject::UpdateDelta(*src, *delta);
  EXPECT_EQ(delta->Text(1), "11");
  EXPECT_EQ(delta->Flags(2), kDelete);
  EXPECT_FALSE(delta->isExistingPropName(5));
  // The delta shares its holders with original, so turning 2 into a marker must not set the flag
  // there.
  EXPECT_EQ(original->Flags(2), 0u);

  // Nested: refreshed inside.
  BagPtr nestedDelta = NewBag();
  nestedDelta->PutBag(4, ReadBag("3&1=1,03"));
  BagPtr nestedSrc = NewBag();
  nestedSrc->PutBag(4, ReadBag("3&1=9,03&2=2,03"));
  CWireObject::UpdateDelta(*nestedSrc, *nestedDelta);
  EXPECT_EQ(Text(*nestedDelta->GetPropBag(4)), "3&1=9,03");
}

// Ids count, values don't: 1=0 removes 1=1. Nested bags are subtracted inside, and one left empty
// disappears, which is why 4 is missing from the first result while the one still holding 8 stays.
TEST(CWireObject, DeltaSubtractRemovesWhatTheOtherLists) {
  BagPtr delta = ReadBag("3&1=1,03&2=2,03");
  BagPtr inner = ReadBag("3&9=9,03");
  delta->PutBag(4, inner);
  BagPtr delta2 = ReadBag("3&1=0,03");
  delta2->PutBag(4, ReadBag("3&9=0,03"));
  CWireObject::DeltaSubtract(*delta, *delta2);
  EXPECT_EQ(Text(*delta), "3&2=2,03");

  BagPtr kept = NewBag();
  kept->PutBag(4, ReadBag("3&8=8,03&9=9,03"));
  CWireObject::DeltaSubtract(*kept, *delta2);
  EXPECT_EQ(Text(*kept->GetPropBag(4)), "3&8=8,03");

  BagPtr self = ReadBag("3&1=1,03");
  self->PutBag(4, ReadBag("3&9=9,03"));
  // Both arguments are the same bag, so removal happens in the very bag that lists what to remove;
  // it must still end up empty.
  CWireObject::DeltaSubtract(*self, *self);
  EXPECT_EQ(self->GetCount(), 0u);
}

// An empty string in the source never overwrites: 3 keeps "keep" while 4 changes from "old" to
// "x". Where the property is absent, even the empty one is added.
TEST(CWireObject, AppendAddsEmptyStringsOnlyWhereAbsent) {
  BagPtr src = ReadBag("3&3=,0P&4=x,0P");
  BagPtr present = ReadBag("3&3=keep,0P&4=old,0P");
  EXPECT_EQ(present->Append(*src), 1);
  EXPECT_EQ(present->Text(3), "keep");
  EXPECT_EQ(present->Text(4), "x");
  BagPtr absent = NewBag();
  absent->Append(*src);
  EXPECT_TRUE(absent->isExistingPropName(3));
  EXPECT_EQ(absent->Holder(4).get(), src->Holder(4).get());  // shared
}

// CopyProp stores a deletion marker as it is, UpdateProp removes the property instead. A property
// missing from the source gives 0.
TEST(CWireObject, SinglePropertyMerges) {
  CSmartRefCountPtr<MergingBag> bag(new MergingBag());
  BagPtr src = ReadBag("3&1=1,03");
  src->MarkPropDeleted(2);
  bag->Put(2, int32_t{2});
  EXPECT_EQ(bag->CopyProp(1, src, false), 1);
  EXPECT_EQ(bag->CopyProp(3, src, false), 0);
  EXPECT_EQ(bag->CopyProp(2, src, false), 1);  // copied as a marker
  EXPECT_EQ(bag->Flags(2), kDelete);
  bag->Put(2, int32_t{2});
  EXPECT_EQ(bag->UpdateProp(2, *src), 1);  // enacted
  EXPECT_FALSE(bag->isExistingPropName(2));

  bag->Put(2, int32_t{2});
  SLogCapture capture;
  // Enacting and restoring deletions exclude each other. Asking for both is reported, and the
  // deletion is still enacted.
  EXPECT_EQ(bag->MergeWireProp(2, src, true, true), 1);
  EXPECT_FALSE(bag->isExistingPropName(2));
  ASSERT_EQ(capture.Assertions().size(), 1u);
  EXPECT_EQ(capture.Assertions()[0].expression, u"!(bEnactDeletes && bRestoreDeletes)");

  BagPtr restored = NewBag();
  restored->Put(6, int32_t{6}, kWasDeleted);
  EXPECT_EQ(bag->CopyProp(6, restored, true), 1);
  EXPECT_EQ(bag->Flags(6), kWasDeleted);
}

TEST(CWireObject, UpdateExistingPropertyBagSharesTheBag) {
  CSmartRefCountPtr<MergingBag> bag(new MergingBag());
  CSmartRefCountPtr<CWireObject> shared(new CWireObject());
  SLogCapture capture;
  // The call updates only a property that is already a bag. Here it is absent, which gives 0 and a
  // report.
  EXPECT_EQ(bag->UpdateExistingPropertyBag(4, shared), 0);
  EXPECT_EQ(capture.Assertions().size(), 1u);
  bag->PutText(5, u"x");
  EXPECT_EQ(bag->UpdateExistingPropertyBag(5, shared), 0);
  bag->SetPropBag(4, static_cast<int32_t>(kDelete | kBag));
  EXPECT_EQ(bag->UpdateExistingPropertyBag(4, shared), 1);
  // Written after the bag was handed over, yet visible in the text below: the property refers to
  // this very object, not to a copy.
  shared->SetPropLong(1, 1, 0);
  EXPECT_EQ(Text(*bag), "3&4={3&1=1,03},2z&5=x,0P");
}

TEST(CWireObject, CopiesShareOrConvert) {
  BagPtr v3 = ReadBag("3&3=abc,0P&9=1,08");
  BagPtr same = Copy(*v3);
  EXPECT_EQ(same->Holder(3).get(), v3->Holder(3).get());
  CSmartRefCountPtr<TestBag> v2(new TestBag(*v3, TypeHolder::URL_VERSION_2));
  EXPECT_EQ(v2->GetUrlVersion(), TypeHolder::URL_VERSION_2);
  // A copy in another version needs holders of its own, though the value reads the same.
  EXPECT_NE(v2->Holder(3).get(), v3->Holder(3).get());
  EXPECT_EQ(v2->Text(3), "abc");
  *same = *same;
  // Assigning a bag to itself must not empty it before reading from it.
  EXPECT_EQ(same->GetCount(), 2u);
}
