/*
 * Exercises the typed getters and setters of CWireObject on property bags that are small and built
 * afresh inside the tests. Values go in either through the setters under test or through the
 * bagtest helpers Put, PutText and PutBag, then come back through a getter, so result code, value
 * and flags can be checked separately. Failures show up in three ways: a result of 0, a captured
 * assertion report, or, for nested bags, an exception. An SLogCapture has to exist before the call
 * whose report it should count, which is why captures are created after the setup steps. Besides
 * the bags, the tests share the ORB environment and the table of property names.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/wireobjectholder.h>

#include <functional>
#include <string>

#include <dunlib/logcapture.h>
#include <dunlib/oledate.h>
#include <support/bagtest.h>

using namespace Zeplibhelper400;
using bagtest::BagPtr;
using bagtest::NewBag;
using bagtest::TestBag;
using Dunlib400::SAsciiString;
using Dunlib400::SDateTime;
using Dunlib400::SLogCapture;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

// The variable exists for its initializer: registering at namespace scope puts the environment in
// place before the tests start. Googletest takes ownership of the pointer and deletes it, so
// nothing here may do so.
const testing::Environment* const kOrb = testing::AddGlobalTestEnvironment(new bagtest::OrbEnvironment);

// The literal does not fit int32_t and is therefore unsigned. The cast yields the negative number
// with just the top bit set, and this is why comparisons with Flags() further down use unsigned
// values.
constexpr int32_t kReadOnly = static_cast<int32_t>(0x80000000);
constexpr int32_t kIndex = 0x40000000;
constexpr int32_t kDirty = 0x20000000;
constexpr int32_t kDateTime = 0x10000000;
// Callers need not manage this bit: the scalar setters drop it (kDirty | kBag is stored as
// kDirty), while SetPropBag and SetPropURLString add it themselves.
constexpr int32_t kBag = 0x08000000;
constexpr int32_t kHidden = 0x01000000;
constexpr int32_t kSiName = 3;  // SI_NAME

// Ties VariantInit and VariantClear to scope, so a BSTR held by a test is freed even when an
// ASSERT leaves the function early. Copying is deleted because two copies would free the same
// BSTR.
struct Var : VARIANT {
  Var() { VariantInit(this); }
  ~Var() { VariantClear(this); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

// Messages are compared as std::string so that they can be matched with narrow literals and
// printed readably when a check fails.
std::string Narrow(const SWCharString& text) {
  std::string narrow;
  text.copyTo(narrow);
  return narrow;
}

// Both conversion steps use UTC, so the result doesn't depend on the machine's zone. EXPECT_TRUE
// is used since an ASSERT can't return from a function that yields a value; after a failed
// conversion the test goes on with whatever date holds.
double OleDate(int year, int month, int day, int hour, int minute, int second) {
  double date = 0;
  EXPECT_TRUE(Dunlib400::sicSDateTimeToDATE(SDateTime(year, month, day, hour, minute, second, 0, Dunlib400::TZ_UTC),
                                            date, Dunlib400::TZ_UTC));
  return date;
}

// One getter run on the property: its result, whether it wrote its value and
// its flags output (both start as sentinels).
struct Reading {
  int result;
  // Found by comparison with the sentinel, so a stored value equal to the sentinel would count as
  // not written. Test data must differ from the sentinels.
  bool valueWritten;
  bool flagsWritten;
};
using Getter = std::function<Reading(const TestBag&, int32_t)>;

// Callers name T explicitly. That selects the overload taking a numeric id, as getters also accept
// names, and lets an int literal such as -77 serve for int64_t, where deduction from both
// arguments would conflict.
template <class T>
Getter MakeGetter(int (CWireObject::*get)(int32_t, T&, int32_t*) const, T sentinel) {
  return [get, sentinel](const TestBag& bag, int32_t id) {
    // Copied anew from the captured sentinel on every run, so one Getter can be reused for many
    // bags without seeing an earlier result.
    T value = sentinel;
    int32_t flags = 0x5A5A;
    const int result = (bag.*get)(id, value, &flags);
    return Reading{result, !(value == sentinel), flags != 0x5A5A};
  };
}

}  // namespace

// Runs 11 stored kinds against 7 getters, 77 pairs. The table shows that numbers are not widened:
// a stored long is refused by GetPropInt64, and a float by GetPropDouble. GetPropString accepts
// every kind listed, and a date-time also reads as a double because it is a double with one more
// flag.
TEST(CWireObject, ScalarGettersSucceedOnlyForTheirHolderClass) {
  const Getter getters[] = {
      MakeGetter<int32_t>(&CWireObject::GetPropLong, -77),
      MakeGetter<int64_t>(&CWireObject::GetPropInt64, -77),
      MakeGetter<int16_t>(&CWireObject::GetPropShort, -77),
      MakeGetter<double>(&CWireObject::GetPropDouble, -77.0),
      MakeGetter<SDateTime>(&CWireObject::GetPropDateTime, SDateTime(1999, 1, 1, 0, 0, 0, 0, Dunlib400::TZ_UTC)),
      MakeGetter<int>(&CWireObject::GetPropBoolean, -77),
      MakeGetter<SWCharString>(&CWireObject::GetPropString, SWCharString(u"unset")),
  };
  // Column g of expected belongs to getters[g]. The two lists must keep the same order and length,
  // since the loop below takes its bound from getters.
  struct Case {
    const char* kind;
    std::function<void(TestBag&)> put;
    int expected[7];  // Long, Int64, Short, Double, DateTime, Boolean, String
  } cases[] = {
      {"long", [](TestBag& b) { b.Put(7, int32_t{5}, kDirty); }, {1, 0, 0, 0, 0, 0, 1}},
      {"longlong", [](TestBag& b) { b.Put(7, int64_t{5}, kDirty); }, {0, 1, 0, 0, 0, 0, 1}},
      {"short", [](TestBag& b) { b.Put(7, int16_t{5}, kDirty); }, {0, 0, 1, 0, 0, 0, 1}},
      {"double", [](TestBag& b) { b.Put(7, 5.5, kDirty); }, {0, 0, 0, 1, 0, 0, 1}},
      {"datetime", [](TestBag& b) { b.Put(7, 36526.5, kDirty | kDateTime); }, {0, 0, 0, 1, 1, 0, 1}},
      {"boolean", [](TestBag& b) { b.Put(7, true, kDirty); }, {0, 0, 0, 0, 0, 1, 1}},
      {"string", [](TestBag& b) { b.PutText(7, u"5", kDirty); }, {0, 0, 0, 0, 0, 0, 1}},
      {"unsigned long", [](TestBag& b) { b.Put(7, uint32_t{5}, kDirty); }, {0, 0, 0, 0, 0, 0, 1}},
      {"unsigned short", [](TestBag& b) { b.Put(7, uint16_t{5}, kDirty); }, {0, 0, 0, 0, 0, 0, 1}},
      {"float", [](TestBag& b) { b.Put(7, 5.5f, kDirty); }, {0, 0, 0, 0, 0, 0, 1}},
      {"nested bag", [](TestBag& b) { b.PutBag(7, bagtest::ReadBag("3&3=abc,0P")); }, {0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    for (size_t g = 0; g < std::size(getters); ++g) {
      SCOPED_TRACE(std::string(c.kind) + ", getter " + std::to_string(g));
      // A new bag for each pair keeps an earlier getter from influencing the next one.
      BagPtr bag = NewBag();
      c.put(*bag);
      // Created after the property is stored, so that only reports made by the getters are
      // counted.
      SLogCapture capture;
      const Reading present = getters[g](*bag, 7);
      EXPECT_EQ(present.result, c.expected[g]);
      EXPECT_EQ(present.valueWritten, c.expected[g] == 1);
      EXPECT_EQ(present.flagsWritten, c.expected[g] == 1 || g == 6);
      // A wrong kind is reported; a missing property is not.
      EXPECT_EQ(capture.Assertions().size(), c.expected[g] == 1 ? 0u : 1u);
      // Id 8 is never stored. The report count checked afterwards is the same as before this read,
      // which proves that absence alone adds no report.
      const Reading absent = getters[g](*bag, 8);
      EXPECT_EQ(absent.result, 0);
      EXPECT_FALSE(absent.valueWritten);
      EXPECT_FALSE(absent.flagsWritten);
      EXPECT_EQ(capture.Assertions().size(), c.expected[g] == 1 ? 0u : 1u);
    }
  }
}

// A boolean read as a long gives result 0, leaves the caller's 3 in place and produces one report,
// whose whole text is compared, including the numeric id.
TEST(CWireObject, GetterReportNamesTheIdAndTheKind) {
  BagPtr bag = NewBag();
  bag->Put(9, true);
  SLogCapture capture;
  int32_t value = 3;
  EXPECT_EQ(bag->GetPropLong(9, value), 0);
  ASSERT_EQ(capture.Assertions().size(), 1u);
  EXPECT_EQ(Narrow(capture.Assertions()[0].message), "9 is not a property of type CORBA_tk_long.");
  EXPECT_EQ(value, 3);
}

// The flags come back exactly as they were stored, with nothing added to tell that the property is
// a long. The last call shows that a null flags pointer is accepted.
TEST(CWireObject, FlagsOutputHasNoKindBits) {
  BagPtr bag = NewBag();
  bag->Put(4, int32_t{1}, kDirty | kHidden);
  int32_t value = 0, flags = 0;
  ASSERT_EQ(bag->GetPropLong(4, value, &flags), 1);
  EXPECT_EQ(flags, kDirty | kHidden);
  EXPECT_EQ(bag->GetPropLong(4, value, nullptr), 1);
}

TEST(CWireObject, DateTimesAreUtcOleDates) {
  BagPtr bag = NewBag();
  const SDateTime noon(2000, 1, 1, 12, 0, 0, 0, Dunlib400::TZ_UTC);
  ASSERT_EQ(bag->SetPropDateTime(1, noon, kDirty), 1);
  double stored = 0;
  int32_t flags = 0;
  ASSERT_EQ(bag->GetPropDouble(1, stored, &flags), 1);
  // OLE dates count days from 1899-12-30: 2000-01-01 is day 36526, and noon adds half a day.
  EXPECT_EQ(stored, 36526.5);
  // Only kDirty was passed in; SetPropDateTime added the date-time bit, and that bit is what lets
  // GetPropDateTime accept the double.
  EXPECT_EQ(flags, kDirty | kDateTime);
  SDateTime back;
  ASSERT_EQ(bag->GetPropDateTime(1, back), 1);
  EXPECT_EQ(back, noon);
  EXPECT_EQ(bag->isDateTimeProp(1), 1);

  // Reading a stored date: OLE date 2024-02-29 13:45:30 UTC.
  bag->Put(2, OleDate(2024, 2, 29, 13, 45, 30), kDateTime);
  ASSERT_EQ(bag->GetPropDateTime(2, back), 1);
  EXPECT_EQ(back, SDateTime(2024, 2, 29, 13, 45, 30, 0, Dunlib400::TZ_UTC));
  SWCharString text;
  ASSERT_EQ(bag->GetPropString(2, text), 1);
  // Storage is UTC but the text form is in local time, so the expected text is formatted from the
  // instant in the local zone instead of being a literal.
  EXPECT_EQ(text, back.Format(u"yyyy-MM-dd HH:mm:ss", Dunlib400::TZ_Local));
}

// An empty date and an impossible one, 30 February, are both stored as kNoDate with result 1.
// Reading them also succeeds, giving an empty SDateTime or an empty text, so a caller can't tell
// "no date" from the result code.
TEST(CWireObject, NoDateTravelsBothWays) {
  BagPtr bag = NewBag();
  ASSERT_EQ(bag->SetPropDateTime(1, SDateTime(), 0), 1);
  ASSERT_EQ(bag->SetPropDateTime(2, SDateTime(2023, 2, 30, 0, 0, 0, 0, Dunlib400::TZ_UTC), 0), 1);  // no such day
  for (int32_t id : {1, 2}) {
    SCOPED_TRACE(id);
    double stored = 0;
    ASSERT_EQ(bag->GetPropDouble(id, stored), 1);
    EXPECT_EQ(stored, CWireObject::kNoDate);
    EXPECT_EQ(stored, -2147483648.0);
    // Starts as a real date, so the IsEmpty check proves that the getter overwrote it.
    SDateTime back(2000, 1, 1, 0, 0, 0, 0, Dunlib400::TZ_UTC);
    ASSERT_EQ(bag->GetPropDateTime(id, back), 1);
    EXPECT_TRUE(back.IsEmpty());
    SWCharString text(u"unset");
    ASSERT_EQ(bag->GetPropString(id, text), 1);
    EXPECT_TRUE(text.empty());
  }
  // A plain double is no date-time.
  bag->Put(3, 36526.5);
  SLogCapture capture;
  SDateTime back;
  EXPECT_EQ(bag->GetPropDateTime(3, back), 0);
  ASSERT_EQ(capture.Assertions().size(), 1u);
  EXPECT_EQ(Narrow(capture.Assertions()[0].message), "3 is not a property of type datatime.");
  // Setting a date on it makes it one.
  ASSERT_EQ(bag->SetPropDateTime(3, SDateTime(2000, 1, 1, 0, 0, 0, 0, Dunlib400::TZ_UTC), 0), 1);
  // The flags argument was 0 and the property was a plain double before, so the date-time bit can
  // only come from the setter.
  EXPECT_EQ(bag->isDateTimeProp(3), 1);
}

// Without a zone argument the variant carries the stored UTC date; with TZ_Local it carries local
// time. Writing reverses the conversion, so a local date passed with the same zone must end up as
// the UTC value it started from.
TEST(CWireObject, VariantDatesConvertThroughTheZone) {
  BagPtr bag = NewBag();
  const double utc = OleDate(2021, 7, 1, 10, 30, 0);
  bag->Put(1, utc, kDateTime);
  Dunlib400::SDateTime instant;
  ASSERT_TRUE(Dunlib400::sicDATEToSDateTime(utc, instant, Dunlib400::TZ_UTC));
  double local = 0;
  // The expected local date is computed through the library, which lets the test hold in whichever
  // zone the machine uses. Where local time is UTC, both values are simply equal.
  ASSERT_TRUE(Dunlib400::sicSDateTimeToDATE(instant, local, Dunlib400::TZ_Local));

  Var v;
  ASSERT_EQ(bag->GetPropVARIANT(1, v), 1);
  EXPECT_EQ(v.vt, VT_DATE);
  EXPECT_EQ(v.date, utc);
  ASSERT_EQ(bag->GetPropVARIANT(1, v, nullptr, &Dunlib400::TZ_Local), 1);
  EXPECT_EQ(v.date, local);

  // Written back by reference in the local zone: the same UTC date.
  DATE date = local;
  Var byRef;
  byRef.vt = VT_DATE | VT_BYREF;
  // The variant only points at the local variable date, which therefore has to outlive the
  // SetPropVARIANT call.
  byRef.pdate = &date;
  ASSERT_EQ(bag->SetPropVARIANT(2, byRef, 0, &Dunlib400::TZ_Local), 1);
  double stored = 0;
  int32_t flags = 0;
  ASSERT_EQ(bag->GetPropDouble(2, stored, &flags), 1);
  EXPECT_EQ(stored, utc);
  // Zero was passed as flags: a VT_DATE variant marks the property as a date-time by itself.
  EXPECT_EQ(flags, kDateTime);
}

// Takes five setters through one life of a property: created, overwritten, refused because it
// holds text, refused because it is read-only. The kind and holder columns are what Kind() and the
// refusal message must show for that setter.
TEST(CWireObject, ScalarSettersCreateReplaceAndRefuse) {
  struct Case {
    const char* setter;
    std::function<int(CWireObject&, int32_t, int32_t)> set;
    int kind;
    const char* holder;
  } cases[] = {
      {"SetPropLong", [](CWireObject& b, int32_t id, int32_t f) { return b.SetPropLong(id, 5, f); }, 3, "LongHolder"},
      {"SetPropInt64", [](CWireObject& b, int32_t id, int32_t f) { return b.SetPropInt64(id, 5, f); }, 23,
       "LongLongHolder"},
      {"SetPropShort", [](CWireObject& b, int32_t id, int32_t f) { return b.SetPropShort(id, 5, f); }, 2,
       "ShortHolder"},
      {"SetPropDouble", [](CWireObject& b, int32_t id, int32_t f) { return b.SetPropDouble(id, 5.0, f); }, 7,
       "DoubleHolder"},
      {"SetPropBoolean", [](CWireObject& b, int32_t id, int32_t f) { return b.SetPropBoolean(id, 5, f); }, 8,
       "BoolHolder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setter);
    BagPtr bag = NewBag(TypeHolder::URL_VERSION_2);
    // Absent: created (version 3 class), flags without ePropBag.
    ASSERT_EQ(c.set(*bag, kSiName, kDirty | kBag), 1);
    // The bag was made as version 2, yet the kind expected is the same whatever the bag's version.
    EXPECT_EQ(bag->Kind(kSiName), c.kind);
    EXPECT_EQ(bag->Flags(kSiName), static_cast<uint32_t>(kDirty));
    // Present: value and flags replaced (flags can be cleared).
    ASSERT_EQ(c.set(*bag, kSiName, kHidden), 1);
    EXPECT_EQ(bag->Flags(kSiName), static_cast<uint32_t>(kHidden));

    SLogCapture capture;
    // The test helper replaces the number by a text whatever was there, which gives every setter
    // in the table a property of a foreign kind.
    bag->PutText(kSiName, u"text", kHidden);
    EXPECT_EQ(c.set(*bag, kSiName, 0), 0);
    // For the setters other than SetPropLong this long is also of the wrong kind. The report
    // expected below mentions only the read-only state, which fixes the order of the two checks.
    bag->Put(kSiName, int32_t{1}, kReadOnly);  // read-only comes before the kind
    const std::string before = bag->Text(kSiName);
    EXPECT_EQ(c.set(*bag, kSiName, 0), 0);
    EXPECT_EQ(bag->Text(kSiName), before);
    EXPECT_EQ(bag->Flags(kSiName), 0x80000000u);
    const auto reports = capture.Assertions();
    // ASSERT rather than EXPECT, because the next statements index the list. The order is that of
    // the two refused calls: wrong kind first, read-only second.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(Narrow(reports[0].message), std::string("Property Name: SI_NAME Property Kind: 27 msg: ") + c.setter +
                                              "() - wrong prop type! " + c.holder + " expected!");
    EXPECT_EQ(Narrow(reports[1].message),
              std::string("Property Name: SI_NAME msg: ") + c.setter + "() - can't update readonly property!");
  }
}

// The bag flag decides how the text is taken only while the property is absent or already a bag.
// In "3&3=abc,0P" the second 3 is the property id, so the nested bag answers "abc" for SI_NAME. An
// existing string stays a string and the call is refused.
TEST(CWireObject, SetPropStringFollowsTheBagFlag) {
  BagPtr bag = NewBag();
  ASSERT_EQ(bag->SetPropString(1, SWCharString(u"plain"), kDirty), 1);
  EXPECT_EQ(bag->Kind(1), 27);
  EXPECT_EQ(bag->Flags(1), static_cast<uint32_t>(kDirty));
  // A new property with ePropBag reads the text as a bag.
  ASSERT_EQ(bag->SetPropString(2, SWCharString(u"3&3=abc,0P"), kBag), 1);
  EXPECT_EQ(bag->Kind(2), 63);
  SWCharString name;
  EXPECT_EQ(bag->GetPropBag(2)->GetPropString(kSiName, name), 1);
  EXPECT_EQ(name, u"abc");
  // An existing bag takes the text as its new content.
  ASSERT_EQ(bag->SetPropString(2, SWCharString(u"3&3=xyz,0P"), kBag | kDirty), 1);
  EXPECT_EQ(bag->GetPropBag(2)->GetPropString(kSiName, name), 1);
  EXPECT_EQ(name, u"xyz");
  SLogCapture capture;
  EXPECT_EQ(bag->SetPropString(2, SWCharString(u"3&3=\u00e9,0P"), kBag), 0);  // no bag text
  // A string does not become a bag by its flag.
  EXPECT_EQ(bag->SetPropString(1, SWCharString(u"3&3=abc,0P"), kBag), 0);
  EXPECT_EQ(bag->Kind(1), 27);
  bag->Put(3, int32_t{4});
  EXPECT_EQ(bag->SetPropString(3, u"x", 0), 0);
  const auto reports = capture.Assertions();
  // One report for each refused call: the text with a character outside ASCII, the string that
  // should have become a bag, and the long given a string. The indexes below follow that order.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_NE(Narrow(reports[1].message).find("Property Kind: 27 msg: SetPropString() - can't change property type"),
            std::string::npos);
  EXPECT_NE(Narrow(reports[2].message).find("SWCharStringHolder expected!"), std::string::npos);
}

TEST(CWireObject, AnyAndVariantSetters) {
  BagPtr bag = NewBag();
  CORBA::Any any;
  // The cast picks the insertion operator for CORBA::Long regardless of which C++ type the ORB
  // maps it to.
  any <<= static_cast<CORBA::Long>(42);
  ASSERT_EQ(bag->SetPropAny(1, any, kDirty), 1);
  int32_t value = 0;
  ASSERT_EQ(bag->GetPropLong(1, value), 1);
  EXPECT_EQ(value, 42);
  any <<= L"text";
  SLogCapture capture;
  EXPECT_EQ(bag->SetPropAny(1, any, 0), 1);  // a long holder takes an any without a long as 0
  CORBA::Any out;
  int32_t flags = 0;
  ASSERT_EQ(bag->GetPropAny(1, out, &flags), 1);
  // The property was first stored with kDirty; the second SetPropAny passed 0, so flags are
  // replaced and not merged.
  EXPECT_EQ(flags, 0);

  Var v;
  v.vt = VT_I4;
  v.lVal = -9;
  ASSERT_EQ(bag->SetPropVARIANT(2, v, 0), 1);
  EXPECT_EQ(bag->Kind(2), 3);
  // Overwriting vt directly is fine here because a VT_I4 variant owns no memory that would have to
  // be released first.
  v.vt = VT_UI1;
  EXPECT_EQ(bag->SetPropVARIANT(3, v, 0), 0);  // no holder for VT_UI1
  EXPECT_EQ(bag->SetPropVARIANT(4, v, kBag), 0);  // a bag needs a BSTR
  Var text;
  text.vt = VT_BSTR;
  // The variant owns this BSTR and Var's destructor frees it.
  text.bstrVal = SysAllocString(u"3&3=abc,0P");
  ASSERT_EQ(bag->SetPropVARIANT(4, text, kBag), 1);
  EXPECT_EQ(bag->isBagProp(4), 1);
  Var back;
  ASSERT_EQ(bag->GetPropVARIANT(2, back), 1);
  EXPECT_EQ(back.vt, VT_I4);
  EXPECT_EQ(back.lVal, -9);
}

// The bag keeps its own copy of value and flags: changing source to 13 shows only after a second
// SetPropWireProp. A read-only target refuses the call and keeps its value.
TEST(CWireObject, SetPropWireProp) {
  BagPtr bag = NewBag();
  LongHolder source(12);
  source.setFlag(kDirty);
  ASSERT_EQ(bag->SetPropWireProp(1, source), 1);
  EXPECT_EQ(bag->Text(1), "12");
  EXPECT_EQ(bag->Flags(1), static_cast<uint32_t>(kDirty));
  source.setValue(13);
  EXPECT_EQ(bag->Text(1), "12");  // a copy
  ASSERT_EQ(bag->SetPropWireProp(1, source), 1);
  EXPECT_EQ(bag->Text(1), "13");
  bag->Put(2, int32_t{1}, kReadOnly);
  SLogCapture capture;
  EXPECT_EQ(bag->SetPropWireProp(2, source), 0);
  EXPECT_EQ(bag->Text(2), "1");
}

// The pointer from GetPropBag holds its own reference. Neither new content for property 5 nor its
// removal touches the bag already handed out, which still reads 7 and not the 8 of the new text.
// Missing, wrongly typed and read-only properties are reported by exceptions, as there is no
// result code to return.
TEST(CWireObject, GetPropBagIsCountedAndThrows) {
  BagPtr bag = NewBag();
  bag->SetPropBag(5, 0)->SetPropLong(1, 7, 0);
  Dunlib400::CSmartRefCountPtr<const CWireObject> nested = bag->GetPropBag(5);
  bag->SetPropString(5, SWCharString(u"3&1=8,03"), kBag);  // new content: the old bag lives on
  bag->RemovePropW(5);
  int32_t value = 0;
  ASSERT_EQ(nested->GetPropLong(1, value), 1);
  EXPECT_EQ(value, 7);

  // Written as try and catch because the members of the exception are checked, which EXPECT_THROW
  // doesn't allow; FAIL covers the case where nothing is thrown.
  try {
    bag->GetPropBag(6);
    FAIL() << "no exception";
  } catch (const CWireObject::PropNotFound& e) {
    EXPECT_EQ(e.id, 6);
  }
  bag->PutText(kSiName, u"x");
  try {
    bag->GetPropBag(u"SI_NAME");
    FAIL() << "no exception";
  } catch (const CWireObject::WrongPropType& e) {
    EXPECT_EQ(e.id, kSiName);
    EXPECT_EQ(e.name, u"SI_NAME");
    EXPECT_EQ(e.actualKind, 27);
    EXPECT_EQ(e.expectedKind, 63);
  }
  SLogCapture capture;
  EXPECT_THROW(bag->SetPropBag(kSiName, 0), CWireObject::WrongPropType);
  // The read-only flag doesn't hinder the call that creates the bag; only later calls are refused.
  bag->SetPropBag(8, kReadOnly);
  EXPECT_THROW(bag->SetPropBag(8, 0), CWireObject::ReadOnlyProperty);
  // EXPECT_THROW also accepts derived types, so this line shows that PropError catches the
  // read-only case.
  EXPECT_THROW(bag->SetPropBag(8, 0), CWireObject::PropError);
}

TEST(CWireObject, SetPropBagReachesOneBagAndReplacesFlags) {
  BagPtr bag = NewBag();
  bag->SetPropBag(5, kDirty | kHidden)->SetPropLong(1, 1, 0);
  // Flags of 0 mean "leave them as they are" for a bag that exists: the earlier dirty and hidden
  // bits are still there below. Nonzero flags, as in the kIndex call, replace the old ones, and
  // the bag bit is kept either way.
  bag->SetPropBag(5, 0)->SetPropLong(2, 2, 0);
  EXPECT_EQ(bag->GetPropBag(5)->GetCount(), 2u);
  EXPECT_EQ(bag->Flags(5), static_cast<uint32_t>(kDirty | kHidden | kBag));
  bag->SetPropBag(5, kIndex);
  EXPECT_EQ(bag->Flags(5), static_cast<uint32_t>(kIndex | kBag));

  // A copy shares the nested bag until one side changes it.
  Dunlib400::CSmartRefCountPtr<CWireObject> copy(new CWireObject(*bag));
  // Asking for a bag to write into gives the copy a nested bag of its own before the change, so
  // the original still reads 1.
  copy->SetPropBag(5, 0)->SetPropLong(1, 100, 0);
  int32_t value = 0;
  bag->GetPropBag(5)->GetPropLong(1, value);
  EXPECT_EQ(value, 1);
}

// An absent property is created as an empty bag and counts as success. Otherwise only the given
// bits are cleared and the rest stay. Read-only and non-bag properties give false; the exceptions
// that SetPropBag throws for them don't reach the caller.
TEST(CWireObject, UnsetPropBitBag) {
  BagPtr bag = NewBag();
  EXPECT_TRUE(UnsetPropBitBag(*bag, 5, 0));
  EXPECT_EQ(bag->isBagProp(5), 1);
  bag->SetPropBag(5, kDirty | kHidden);
  EXPECT_TRUE(UnsetPropBitBag(*bag, 5, CWireObject::ePropDirty));
  EXPECT_EQ(bag->Flags(5), static_cast<uint32_t>(kHidden | kBag));
  bag->SetPropBag(6, kReadOnly);
  EXPECT_FALSE(UnsetPropBitBag(*bag, 6, CWireObject::ePropDirty));
  bag->PutText(7, u"x");
  EXPECT_FALSE(UnsetPropBitBag(*bag, 7, 0));
}

TEST(CWireObject, UrlStringAccessors) {
  BagPtr bag = NewBag();
  ASSERT_EQ(bag->SetPropURLString(5, SAsciiString("3&3=abc,0P"), kDirty), 1);
  SAsciiString text;
  int32_t flags = 0;
  ASSERT_EQ(bag->GetPropURLString(5, text, &flags), 1);
  EXPECT_EQ(text.view(), "3&3=abc,0P");
  // The bag bit was not passed in; the setter added it.
  EXPECT_EQ(flags, kDirty | kBag);
  bag->PutText(6, u"x");
  SLogCapture capture;
  EXPECT_EQ(bag->SetPropURLString(6, SAsciiString("3&3=abc,0P"), 0), 0);
  EXPECT_EQ(bag->GetPropURLString(6, text), 0);
}

TEST(CWireObject, TextReadingAddsToTheBag) {
  BagPtr bag = NewBag();
  bag->Put(1, int32_t{1});
  ASSERT_TRUE(bag->Set(SAsciiString("3&3=abc,0P")));
  // Property 1 was there before and property 3 came from the text, which makes two. Callers who
  // want a bag to hold just the new text must empty it first.
  EXPECT_EQ(bag->GetCount(), 2u);
}

TEST(CWireObject, KindTestsAndNames) {
  BagPtr bag = NewBag();
  bag->SetPropString(u"SI_NAME", u"x", 0);
  bag->SetPropLong(u"SI_TOTAL", 1, 0);
  bag->SetPropBoolean(u"SI_DISABLED", 1, 0);
  EXPECT_EQ(bag->isStringProp(u"SI_NAME"), 1);
  // Set by name, tested by number: SI_TOTAL resolves to 32 and SI_DISABLED to 36.
  EXPECT_EQ(bag->isLongProp(32), 1);
  EXPECT_EQ(bag->isBoolProp(36), 1);
  EXPECT_EQ(bag->isBagProp(u"SI_NAME"), 0);
  EXPECT_EQ(bag->isLongProp(u"SI_NAME"), 0);

  // A read by an unknown name enters it in the table for good.
  const char16_t* unknown = u"AccessorTestUnknownName";
  int32_t value = 0;
  EXPECT_EQ(bag->GetPropLong(unknown, value), 0);
  SWCharStringCI name;
  const int32_t id = CWireObject::LookupProperty(SWCharStringCI(unknown));
  // A name first met at run time gets an id from this range upwards, and the lookup from id back
  // to name must return the same spelling.
  EXPECT_GE(id, 0x10000001);
  EXPECT_TRUE(CWireObject::LookupProperty(id, name));
  EXPECT_EQ(SWCharString(name), unknown);
}
