/*
 * Checks a list kept inside a property bag: elements are entries named 1, 2, 3 and so on, and
 * their count is one more entry. The array objects work directly on the bag they are given, so the
 * tests change the list through the array and then read the bag to see what was stored. Failed
 * assertions are caught in a log capture, which must exist before the call that triggers them. The
 * last test looks up a text by locale in a bag whose entries are named after languages.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/wireobjectarray.h>

#include <dunlib/logcapture.h>
#include <support/bagtest.h>

using namespace Zeplibhelper400;
using bagtest::BagPtr;
using bagtest::Id;
using bagtest::NewBag;
using Dunlib400::SLogCapture;
using Dunlib400::SWCharString;

namespace {

// Id of the entry that holds the count. A bag without it is an empty array, not an error.
constexpr int32_t kTotal = 32;

// The array is a temporary view; what it appended stays in the bag that is returned.
BagPtr Texts(std::initializer_list<const char16_t*> texts) {
  BagPtr bag = NewBag();
  CWireObject_Array array(*bag);
  for (const char16_t* text : texts) EXPECT_TRUE(array.Append(SWCharString(text)));
  return bag;
}

}  // namespace

TEST(CWireObjectArray, AppendsToABagWithoutCount) {
  BagPtr bag = NewBag();
  CWireObject_Array array(*bag);
  EXPECT_EQ(array.GetCount(), 0);
  ASSERT_TRUE(array.Append(SWCharString(u"first")));
  ASSERT_TRUE(array.Append(7));
  EXPECT_EQ(array.GetCount(), 2);
  EXPECT_EQ(bag->Text(kTotal), "2");
  EXPECT_EQ(bag->Text(Id(u"1")), "first");
  EXPECT_EQ(bag->Flags(Id(u"2")), 0u);
  int32_t value = 0;
  ASSERT_TRUE(array.GetAt(2, value));
  EXPECT_EQ(value, 7);
  CWireObject_Array_const view(*bag);
  SWCharString text;
  ASSERT_TRUE(view.GetAt(1, text));
  EXPECT_EQ(text, u"first");
  // A failed read must leave the caller's variable alone, so it is set to a value that the bag
  // does not hold.
  value = 3;
  EXPECT_FALSE(view.GetAt(5, value));
  EXPECT_EQ(value, 3);
}

TEST(CWireObjectArray, NegativeCountIsNoArray) {
  BagPtr bag = NewBag();
  bag->Put(kTotal, int32_t{-1});
  // The braces matter: with parentheses the statement would declare a pointer named bag and
  // construct nothing.
  EXPECT_THROW(CWireObject_Array{*bag}, CWireObject_Array::Error_NotAnArray);
  EXPECT_THROW(CWireObject_Array_const{*bag}, CWireObject_Array_const::Error_NotAnArray);
}

TEST(CWireObjectArray, SetAtGrowsByOneOnly) {
  BagPtr bag = Texts({u"a", u"b"});
  CWireObject_Array array(*bag);
  EXPECT_TRUE(array.SetAt(1, SWCharString(u"A")));
  // The count is 2, so index 3 is the next free place and the array grows. Index 5 would leave a
  // gap at 4 and is refused.
  EXPECT_TRUE(array.SetAt(3, 3));
  EXPECT_EQ(array.GetCount(), 3);
  EXPECT_FALSE(array.SetAt(5, 5));
  EXPECT_EQ(array.GetCount(), 3);
  EXPECT_EQ(bag->Text(kTotal), "3");
  // The value is in the bag even though SetAt returned false; the count of 3 keeps it outside the
  // array.
  EXPECT_TRUE(bag->isExistingPropName(Id(u"5")));
  SLogCapture capture;
  // Indexes start at 1. The failed assertion is logged and the program goes on.
  array.SetAt(0, 0);
  ASSERT_EQ(capture.Assertions().size(), 1u);
  EXPECT_EQ(capture.Assertions()[0].expression, u"index > 0");
}

TEST(CWireObjectArray, RemoveClosesTheGaps) {
  BagPtr bag = Texts({u"ABC", u"x", u"abc", u"y"});
  CWireObject_Array array(*bag);
  // Text is compared without regard to case, so both ABC and abc go. x moves from 2 to 1 and y
  // from 4 to 2, then entries 3 and 4 are deleted.
  ASSERT_TRUE(array.Remove(SWCharString(u"abc")));
  EXPECT_EQ(array.GetCount(), 2);
  EXPECT_EQ(bag->Text(Id(u"1")), "x");
  EXPECT_EQ(bag->Text(Id(u"2")), "y");
  EXPECT_FALSE(bag->isExistingPropName(Id(u"3")));
  EXPECT_FALSE(bag->isExistingPropName(Id(u"4")));
  EXPECT_EQ(bag->Text(kTotal), "2");

  BagPtr numbers = NewBag();
  CWireObject_Array list(*numbers);
  for (int32_t v : {1, 2, 1, 3}) list.Append(v);
  list.Append(SWCharString(u"1"));  // another kind: dropped
  // Of 1, 2, 1, 3 and the text "1", both numbers 1 go and so does the text, which leaves 2 and 3.
  ASSERT_TRUE(list.Remove(1));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(numbers->Text(Id(u"1")), "2");
  EXPECT_EQ(numbers->Text(Id(u"2")), "3");

  BagPtr empty = NewBag();
  EXPECT_TRUE(CWireObject_Array(*empty).Remove(1));
}

TEST(CWireObjectArray, RemoveFailsWhenTheLastElementIsMissing) {
  BagPtr bag = Texts({u"a", u"b", u"c"});
  // The entry goes but the count still says 3. Remove has moved b to place 1 by the time it finds
  // the third element missing, and it then returns false with the count as it was.
  bag->RemovePropW(Id(u"3"));
  CWireObject_Array array(*bag);
  SLogCapture capture;
  EXPECT_FALSE(array.Remove(SWCharString(u"a")));
  EXPECT_EQ(bag->Text(Id(u"1")), "b");
  EXPECT_EQ(bag->Text(kTotal), "3");
  EXPECT_EQ(capture.Assertions().size(), 1u);
}

// The order is the full locale code, then its language part, then EN, then the entry with the
// lowest id. For fr_FR there is neither FR_FR nor FR, so EN is taken; for ko the single JA entry
// is all that is left.
TEST(GetLocalizedString, FallsBackInOrder) {
  struct Case {
    const char* bag;
    const char16_t* locale;
    const char16_t* expected;
  } cases[] = {
      {"2:EN=english,0P&DE=deutsch,0P", u"de", u"deutsch"},
      {"2:EN=english,0P&DE=deutsch,0P", u"en-us", u"english"},
      {"2:EN_US=us,0P&EN=english,0P", u"en_us", u"us"},
      {"2:EN=english,0P&DE=deutsch,0P", u"fr_FR", u"english"},
      {"2:ZH=chinese,0P&DE=deutsch,0P", u"zh_tw", u"deutsch"},  // ZH codes are not cut; DE has the lower id
      {"2:SR=serbian,0P&FR=francais,0P", u"sr-sp", u"francais"},
      {"2:JA=japanese,0P", u"ko", u"japanese"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bag);
    BagPtr bag = bagtest::ReadBag(c.bag);
    SWCharString text;
    ASSERT_TRUE(GetLocalizedString(*bag, SWCharString(c.locale), text));
    EXPECT_EQ(text, c.expected);
  }
  BagPtr empty = NewBag();
  SWCharString text(u"unchanged");
  EXPECT_FALSE(GetLocalizedString(*empty, SWCharString(u"en"), text));
  EXPECT_EQ(text, u"unchanged");
  BagPtr bag = bagtest::ReadBag("2:EN=english,0P&DE=deutsch,0P");
  // 0x0407 is the Windows locale id for German (Germany), so the number leads to the same entry as
  // the code de.
  ASSERT_TRUE(GetLocalizedString(*bag, uint32_t{0x0407}, text));
  EXPECT_EQ(text, u"deutsch");
}
