// The bag itself: keys, copy on write, deletion markers, iteration, size,
// listing and field substitution.

#include <gtest/gtest.h>
#include <support/bagtest.h>

#include <sstream>
#include <string>

using namespace Zeplibhelper400;
using namespace bagtest;
using Dunlib400::SWCharString;

namespace {

constexpr uint32_t kReadOnly = 0x80000000;
constexpr uint32_t kDirty = 0x20000000;
constexpr uint32_t kDelete = 0x04000000;

std::string Listing(const CWireObject& bag, int indent = 0) {
  std::ostringstream out;
  bag.Dump(out, indent);
  return out.str();
}

std::string Printed(uint32_t flags, int kind) {
  std::ostringstream out;
  out << PrintPair{flags, kind};
  return out.str();
}

}  // namespace

// A key with bit 29 set lands under plain id 3, and a removal with bits 29 to 31 set finds it. A
// failed GetPropW returns 0 and leaves the caller's pointer as it was.
TEST(CWireObject, KeysIgnoreTheTopThreeBits) {
  BagPtr bag = NewBag();
  bag->Put(3 | 0x20000000, 1);
  EXPECT_EQ(bag->Text(3), "1");
  CWireObject::ConstHolderPtr untouched = bag->Holder(3);
  EXPECT_EQ(bag->GetPropW(99, untouched), 0);
  EXPECT_EQ(untouched.get(), bag->Holder(3).get());
  EXPECT_EQ(bag->RemovePropW(static_cast<int32_t>(3 | 0xE0000000)), 1);
  EXPECT_EQ(bag->RemovePropW(3), 0);
}

// The copied bag shares its holders with the source, so GetWriteProp must put a private copy into
// the bag before handing it out; otherwise the 6 would show up in both bags.
TEST(CWireObject, CopiesASharedHolderBeforeWriting) {
  BagPtr bag = NewBag();
  bag->Put(3, 5);
  BagPtr copy(new TestBag(*bag));
  {
    CWireObject::HolderPtr writable;
    ASSERT_EQ(bag->GetWriteProp(3, writable), 1);
    EXPECT_NE(writable.get(), copy->Holder(3).get());
    dynamic_cast<LongHolder&>(*writable).setValue(6);
  }
  EXPECT_EQ(bag->Text(3), "6");
  EXPECT_EQ(copy->Text(3), "5");
  // The block above has ended `writable`, and this is a raw pointer, so the test itself holds no
  // reference when GetWriteProp runs again and must return the same holder.
  const TypeHolder* privateHolder = bag->Holder(3).get();
  CWireObject::HolderPtr again;
  ASSERT_EQ(bag->GetWriteProp(3, again), 1);
  EXPECT_EQ(again.get(), privateHolder);
  EXPECT_EQ(bag->GetWriteProp(4, again), 0);
}

// A marker replaces an existing holder, dropping its read-only flag, and is also added for an id
// the bag did not hold: SI_TABLE is id 4. Both read as an empty string, kind 27, with only the
// delete flag.
TEST(CWireObject, MarksPropertiesDeleted) {
  BagPtr bag = NewBag();
  bag->Put(3, 5, kReadOnly);
  bag->MarkPropDeleted(3);
  bag->MarkPropDeleted(u"SI_TABLE");
  EXPECT_EQ(bag->GetCount(), 2u);
  for (int32_t id : {3, 4}) {
    EXPECT_EQ(bag->Kind(id), 27);
    EXPECT_EQ(bag->Text(id), "");
    EXPECT_EQ(bag->Flags(id), kDelete);
  }
}

// With nothing but markers, the skipping iterator must already stand at its end. Later the live id
// 5 lies between markers, so they have to be skipped both before and after it.
TEST(CWireObject, IteratesWithAndWithoutMarkers) {
  BagPtr markers = NewBag();
  markers->MarkPropDeleted(1);
  markers->MarkPropDeleted(2);
  EXPECT_TRUE(markers->GetPropertyIteratorNoDeletes().IsEnd());
  CPropList ids;
  markers->GetPropertyIds(ids);
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_TRUE(ids.Find(2));
  EXPECT_FALSE(ids.Find(3));

  markers->Put(5, 1);
  markers->MarkPropDeleted(9);
  std::vector<int32_t> live, all;
  for (auto it = markers->GetPropertyIteratorNoDeletes(); !it.IsEnd(); ++it) live.push_back(it.GetKey());
  for (auto it = markers->GetPropertyIterator(); !it.IsEnd(); ++it) all.push_back(it.GetKey());
  EXPECT_EQ(live, std::vector<int32_t>({5}));
  EXPECT_EQ(all, std::vector<int32_t>({1, 2, 5, 9}));
}

TEST(CWireObject, EstimatesItsSize) {
  EXPECT_EQ(NewBag()->GetTotalSize(), 32u);
  BagPtr bag = NewBag();
  uint32_t holders = 0;
  for (int32_t id = 1; id <= 4; ++id) holders += bag->Put(id, id)->getSize();
  // An empty bag counts 32; four entries add 28 * 4 * 2 = 224 plus the sizes of their holders. A
  // nested bag's holder counts 32 plus the whole size of that bag.
  EXPECT_EQ(bag->GetTotalSize(), 32u + 28u * 4u * 2u + holders);
  BagPtr parent = NewBag();
  const uint32_t nested = parent->PutBag(1, bag)->getSize();
  EXPECT_EQ(nested, 32u + bag->GetTotalSize());
}

TEST(CWireObject, PrintsFlagNames) {
  EXPECT_EQ(Printed(0, 3), " ()");
  EXPECT_EQ(Printed(kReadOnly | kDirty, 3), " (read-only dirty)");
  EXPECT_EQ(Printed(0, 7), " (double)");
  EXPECT_EQ(Printed(0x10000000, 7), " ()");
  EXPECT_EQ(Printed(0x08000000, 63), " ()");
  EXPECT_EQ(Printed(0, 23), " (longlong)");
  // Sixteen bits are set but eleven names come out: bits such as 0x10000000 and 0x08000000 have no
  // name, and the first of them also suppresses "double" above.
  EXPECT_EQ(Printed(0xFFFF0000, 23), " (read-only index dirty delete no-copy hidden encrypted binary id-list "
                                     "was-deleted no-copy-but-commit)");
}

TEST(CWireObject, DumpsOneLineAProperty) {
  BagPtr bag = NewBag();
  bag->PutText(3, u"Report", kDirty);
  bag->Put(4, true);
  bag->Put(5, 7, 5u << 6);
  bag->PutText(6, std::u16string(300, u'x').c_str());
  bag->Put(7, 0.0, 0x10000000);  // 1899-12-30 00:00 UTC
  BagPtr inner = NewBag();
  inner->Put(2, 1);
  bag->PutBag(8, inner);
  // 5u << 6 is the version delta and prints as [5] after the flags. The 300 characters are cut at
  // 256, and the nested bag's lines go one tab deeper than their parent's.
  EXPECT_EQ(Listing(*bag, 1),
            "\tSI_NAME: \"Report\" (dirty)\n"
            "\tSI_TABLE: true ()\n"
            "\tSI_HIDDEN_OBJECT: 7 () [5]\n"
            "\tSI_FLAGS: \"" + std::string(256, 'x') + "<TRUNCATED>\" ()\n"
            "\tSI_OBTYPE:  1899/12/30 00:00:00 UTC ()\n"
            "\tSI_SYSTEM_OBJECT: <PropertyBag> ()\n"
            "\t\tSI_ID: 1 ()\n");
  EXPECT_EQ(Listing(*NewBag()), "");
}

TEST(CWireObject, FormatsPropertyFields) {
  BagPtr bag = NewBag();
  bag->PutText(3, u"Report");
  struct Case {
    const char16_t* format;
    // Only a name the bag can resolve is replaced; a lone percent sign and unknown names between
    // two of them are copied with their signs.
    const char16_t* result;
  } const cases[] = {{u"Copy of %SI_NAME%.rpt", u"Copy of Report.rpt"},
                     {u"100%", u"100%"},
                     {u"a%b%c", u"a%b%c"},
                     {u"%NOPE% and %SI_NAME%", u"%NOPE% and Report"},
                     {u"", u""}};
  for (const Case& c : cases) {
    EXPECT_EQ(bag->FormatPropString(Dunlib400::SWCharStringCI(c.format)), SWCharString(c.result));
  }
}

TEST(CWireObject, OrdersOrbStringsByteWise) {
  CORBA::String_var a = CORBA::string_dup("abc"), b = CORBA::string_dup("abc"), c = CORBA::string_dup("abcd");
  // Equal contents in two separate buffers must not be ordered, which a comparison of the pointers
  // would do. A prefix sorts before the longer string.
  EXPECT_FALSE(a < b);
  EXPECT_TRUE(a < c);
  EXPECT_FALSE(c < a);
}

TEST(CWireObject, SafeCastFindsBags) {
  BagPtr bag = NewBag();
  EXPECT_EQ(CWireObject::SafeCast(bag.get()).get(), bag.get());
  // The smart pointer returned above was a temporary, so its reference must be gone again.
  EXPECT_EQ(bag->getRefCount(), 1);
  EXPECT_EQ(CWireObject::SafeCast(nullptr).get(), nullptr);
}
