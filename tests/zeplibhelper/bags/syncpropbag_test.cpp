/*
 * Checks a bag of named CORBA values: typed reads, the order of its names, and use by two threads
 * at once. A typed read gives a value only when the stored type is the one asked for; otherwise it
 * gives 0 or an empty text and does not fail.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/syncpropbag.h>

#include <string>
#include <thread>

#include <support/bagtest.h>

using Dunlib400::SWCharString;
using Zeplibhelper400::CSyncPropBag;

namespace {

// Registered while statics are initialised, so that it is in place before the tests run;
// GoogleTest owns and deletes the object.
const testing::Environment* const kOrb = testing::AddGlobalTestEnvironment(new bagtest::OrbEnvironment);

}  // namespace

TEST(CSyncPropBag, TypedReadsGiveDefaultsForOtherTypes) {
  CSyncPropBag bag;
  bag.SetLongAt(u"long", 70000);
  bag.SetShortAt(u"short", -2);
  bag.SetStringAt(u"text", u"W\u00e4rme");
  CORBA::Any narrow;
  narrow <<= "narrow";
  bag.SetAt(u"narrow", narrow);
  EXPECT_EQ(bag.GetLongAt(u"long"), 70000);
  EXPECT_EQ(bag.GetShortAt(u"long"), 0);
  EXPECT_EQ(bag.GetShortAt(u"short"), -2);
  // Even a short that would fit is not widened to a long.
  EXPECT_EQ(bag.GetLongAt(u"short"), 0);
  EXPECT_EQ(bag.GetStringAt(u"text"), u"W\u00e4rme");
  EXPECT_EQ(bag.GetStringAt(u"narrow"), u"");
  EXPECT_EQ(bag.GetStringAt(u"missing"), u"");
  EXPECT_EQ(bag.GetLongAt(u"Long"), 0);  // names are case-sensitive
  bag.SetLongAt(u"long", 1);
  EXPECT_EQ(bag.GetLongAt(u"long"), 1);

  CORBA::Any missing = bag.GetAt(u"missing");
  CORBA::TypeCode_var type = missing.type();
  // A missing name does not give an empty Any of kind tk_null but one typed as a CORBA object
  // reference.
  EXPECT_EQ(type->kind(), CORBA::tk_objref);
  EXPECT_TRUE(type->equivalent(CORBA::_tc_Object));
}

TEST(CSyncPropBag, NamesInMapOrder) {
  CSyncPropBag bag;
  CORBA::WStringSeq_var none = bag.GetNames();
  EXPECT_EQ(none->length(), 0u);
  for (const char16_t* name : {u"b", u"a", u"C"}) bag.SetShortAt(name, 1);
  CORBA::WStringSeq_var names = bag.GetNames();
  ASSERT_EQ(names->length(), 3u);
  // The order goes by character code, so capital C comes before the small letters.
  EXPECT_EQ(std::wstring(names[0].in()), L"C");
  EXPECT_EQ(std::wstring(names[1].in()), L"a");
  EXPECT_EQ(std::wstring(names[2].in()), L"b");
}

TEST(CSyncPropBag, SharedBetweenThreads) {
  CSyncPropBag bag;
  auto work = [&bag](const char16_t* name) {
    for (int32_t i = 1; i <= 500; ++i) {
      bag.SetLongAt(name, i);
      bag.GetLongAt(u"a");
      bag.GetStringAt(u"b");
      CORBA::WStringSeq_var names = bag.GetNames();
    }
  };
  std::thread first(work, u"a");
  std::thread second(work, u"b");
  first.join();
  second.join();
  EXPECT_EQ(bag.GetLongAt(u"a"), 500);
  // Each name has one writer, so its last value must be 500 whatever the other thread did.
  EXPECT_EQ(bag.GetLongAt(u"b"), 500);
}
