/*
 * Converts values from CORBA anys to VARIANTs and back, and checks the type tag, the value and the
 * returned flag each time. Scalars map to one matching type, while string lists travel as arrays
 * of VARIANT and several kinds of array come back as string lists. A refused conversion returns
 * false and raises an assertion, which a log capture collects for the test to count. The ORB
 * environment is registered before any test runs.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/anyvariant.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <zepnames.h>

#include <dunlib/logcapture.h>
#include <support/bagtest.h>

using namespace Zeplibhelper400;
using Dunlib400::SLogCapture;

namespace {

// Registered during static initialisation, before the test run starts; the test framework takes
// ownership and deletes the environment.
const testing::Environment* const kOrb = testing::AddGlobalTestEnvironment(new bagtest::OrbEnvironment);

// Starts as VT_EMPTY and frees the string or array it holds on leaving scope. Copying is barred
// because two copies would free the same BSTR or array. Values marked VT_BYREF are not freed, so
// their targets stay with whoever declared them.
struct Var : VARIANT {
  Var() { VariantInit(this); }
  ~Var() { VariantClear(this); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

// A one-dimensional array of `vt` from 1 holding `count` elements that `fill` sets.
SAFEARRAY* MakeArray(VARTYPE vt, ULONG count, const std::function<void(void*)>& fill) {
  // Elements start zeroed, so one that the callback leaves alone is a null BSTR or an empty
  // VARIANT. The caller owns the returned array, usually by putting it into a Var.
  SAFEARRAY* array = SafeArrayCreateVector(vt, 1, count);
  void* data = nullptr;
  // Access locks the array until the matching unaccess call; an array that is still locked cannot
  // be destroyed.
  SafeArrayAccessData(array, &data);
  fill(data);
  SafeArrayUnaccessData(array);
  return array;
}

// Copies the texts out, since the extracted list still belongs to the any. The marker entry tells
// an any without a list from one with an empty list, which gives an empty vector.
std::vector<std::wstring> Names(const CORBA::Any& any) {
  const ZEP_SeqNames* names = nullptr;
  std::vector<std::wstring> texts;
  if (!(any >>= names)) return {L"<no list>"};
  for (CORBA::ULong i = 0; i < names->length(); ++i) texts.emplace_back((*names)[i].in());
  return texts;
}

}  // namespace

TEST(AnyToVariant, ScalarKinds) {
  struct Case {
    const char* name;
    std::function<void(CORBA::Any&)> make;
    VARTYPE vt;
    std::function<bool(const VARIANT&)> check;
  } cases[] = {
      {"void", [](CORBA::Any&) {}, VT_EMPTY, [](const VARIANT&) { return true; }},
      {"short", [](CORBA::Any& a) { a <<= CORBA::Short(-2); }, VT_I2, [](const VARIANT& v) { return v.iVal == -2; }},
      {"long", [](CORBA::Any& a) { a <<= CORBA::Long(-70000); }, VT_I4,
       [](const VARIANT& v) { return v.lVal == -70000; }},
      {"float", [](CORBA::Any& a) { a <<= CORBA::Float(0.5f); }, VT_R4,
       [](const VARIANT& v) { return v.fltVal == 0.5f; }},
      {"double", [](CORBA::Any& a) { a <<= CORBA::Double(0.25); }, VT_R8,
       [](const VARIANT& v) { return v.dblVal == 0.25; }},
      {"boolean", [](CORBA::Any& a) { a <<= CORBA::Any::from_boolean(true); }, VT_BOOL,
       [](const VARIANT& v) { return v.boolVal == VARIANT_TRUE; }},
      {"octet", [](CORBA::Any& a) { a <<= CORBA::Any::from_octet(200); }, VT_UI1,
       [](const VARIANT& v) { return v.bVal == 200; }},
      {"wstring", [](CORBA::Any& a) { a <<= L"W\u00e4rme"; }, VT_BSTR,
       [](const VARIANT& v) { return std::u16string_view(v.bstrVal) == u"W\u00e4rme"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CORBA::Any any;
    c.make(any);
    Var v;
    v.vt = VT_BSTR;  // a value of its own, freed when overwritten
    v.bstrVal = SysAllocString(u"old");
    ASSERT_TRUE(sicCORBA_AnyToVARIANT(any, v));
    EXPECT_EQ(v.vt, c.vt);
    EXPECT_TRUE(c.check(v));
  }
}

TEST(AnyToVariant, PassedOverAndUnsupportedKinds) {
  CORBA::Any longLong;
  longLong <<= CORBA::LongLong(5);
  Var v;
  v.vt = VT_I4;
  v.lVal = 9;
  SLogCapture capture;
  // A long long is passed over: the call returns true and reports nothing, yet the variant keeps
  // its old type and value. A true result therefore does not prove that the target was written.
  EXPECT_TRUE(sicCORBA_AnyToVARIANT(longLong, v));
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 9);
  EXPECT_TRUE(capture.Assertions().empty());

  CORBA::Any unsignedLong, narrow, otherSequence;
  unsignedLong <<= CORBA::ULong(5);
  narrow <<= "text";
  CORBA::LongSeq numbers(1);
  numbers.length(1);
  numbers[0] = 1;
  otherSequence <<= numbers;
  for (const CORBA::Any* any : {&unsignedLong, &narrow, &otherSequence}) {
    EXPECT_FALSE(sicCORBA_AnyToVARIANT(*any, v));
    EXPECT_EQ(v.vt, VT_I4);
  }
  // The capture has been open since before the long long, so three reports mean one for each
  // refused any and none for the one passed over.
  ASSERT_EQ(capture.Assertions().size(), 3u);
  EXPECT_EQ(capture.Assertions()[0].message, u"sicCORBA_AnyToVARIANT: Unsupported type in conversion\n");
}

TEST(AnyToVariant, StringListsBecomeVariantArrays) {
  ZEP_SeqNames names(2);
  names.length(2);
  names[0] = CORBA::wstring_dup(L"a");
  names[1] = CORBA::wstring_dup(L"b");
  CORBA::Any any;
  any <<= names;
  Var v;
  ASSERT_TRUE(sicCORBA_AnyToVARIANT(any, v));
  ASSERT_EQ(v.vt, VT_ARRAY | VT_VARIANT);
  LONG lower = 0, upper = 0;
  SafeArrayGetLBound(v.parray, 1, &lower);
  SafeArrayGetUBound(v.parray, 1, &upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 2);
  void* data = nullptr;
  // The variants and their strings are read in place and stay owned by the array, which must be
  // unlocked before v is overwritten below.
  SafeArrayAccessData(v.parray, &data);
  auto* elements = static_cast<VARIANT*>(data);
  EXPECT_EQ(elements[0].vt, VT_BSTR);
  EXPECT_EQ(std::u16string_view(elements[1].bstrVal), u"b");
  SafeArrayUnaccessData(v.parray);

  CORBA::Any back;
  ASSERT_TRUE(sicVARIANTToCORBA_Any(v, back));
  EXPECT_EQ(Names(back), (std::vector<std::wstring>{L"a", L"b"}));

  // An empty list becomes an array of zero elements, not VT_EMPTY, and it replaces the two-element
  // array that v still holds.
  ZEP_SeqNames none;
  any <<= none;
  ASSERT_TRUE(sicCORBA_AnyToVARIANT(any, v));
  EXPECT_EQ(v.parray->rgsabound[0].cElements, 0u);
}

TEST(VariantToAny, ScalarTypes) {
  SHORT shortValue = -2;
  // VARIANT_TRUE is -1, so a stored 1 shows whether the conversion tests for non-zero or for that
  // exact value.
  VARIANT_BOOL one = 1;
  Var i2, byRef, boolean, text, referenced, date, unsignedLong;
  i2.vt = VT_I2;
  i2.iVal = -2;
  byRef.vt = VT_I2 | VT_BYREF;
  byRef.piVal = &shortValue;
  boolean.vt = VT_BOOL | VT_BYREF;
  boolean.pboolVal = &one;
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"x");
  referenced.vt = VT_VARIANT | VT_BYREF;
  referenced.pvarVal = &text;
  CORBA::Any any;
  for (const VARIANT* v : {static_cast<VARIANT*>(&i2), static_cast<VARIANT*>(&byRef)}) {
    ASSERT_TRUE(sicVARIANTToCORBA_Any(*v, any));
    // Extraction from an any needs the matching type code, so reading a CORBA::Long succeeds only
    // if the short was stored as a long.
    CORBA::Long value = 0;
    ASSERT_TRUE(any >>= value);  // widened to a long
    EXPECT_EQ(value, -2);
  }
  ASSERT_TRUE(sicVARIANTToCORBA_Any(boolean, any));
  CORBA::Boolean flag = false;
  ASSERT_TRUE(any >>= CORBA::Any::to_boolean(flag));
  EXPECT_TRUE(flag);  // any non-zero
  ASSERT_TRUE(sicVARIANTToCORBA_Any(referenced, any));
  // Extraction hands out a pointer into the any, valid only until the any is changed or destroyed.
  const CORBA::WChar* wide = nullptr;
  ASSERT_TRUE(any >>= wide);
  EXPECT_EQ(std::wstring(wide), L"x");

  SLogCapture capture;
  date.vt = VT_DATE;
  date.date = 1.5;
  // Redirects the reference from the text to the date, so the refusal has to come from the type
  // found behind it.
  referenced.pvarVal = &date;
  unsignedLong.vt = VT_UI4;
  Var self;
  self.vt = VT_VARIANT | VT_BYREF;
  self.pvarVal = &self;  // refers to itself: one level only
  for (const VARIANT* v : {static_cast<VARIANT*>(&date), static_cast<VARIANT*>(&referenced),
                           static_cast<VARIANT*>(&unsignedLong), static_cast<VARIANT*>(&self)}) {
    EXPECT_FALSE(sicVARIANTToCORBA_Any(*v, any));
  }
  self.vt = VT_EMPTY;
  const auto reports = capture.Assertions();
  ASSERT_EQ(reports.size(), 4u);
  // Reports follow the order of the loop: index 0 is the plain date, which has a message of its
  // own, and index 2 is the unsigned long with the general one.
  EXPECT_EQ(reports[0].message, u"this type should use the CNamedValue flag to specify its type");
  EXPECT_EQ(reports[2].message, u"sicVARIANTToCORBA_Any: Unsupported conversion types\n");
}

TEST(VariantToAny, ArraysConvertElementByElement) {
  Var reals, dates, flags, strings, variants;
  reals.vt = VT_ARRAY | VT_R8;
  reals.parray = MakeArray(VT_R8, 2, [](void* d) {
    static_cast<double*>(d)[0] = 0.5;
    static_cast<double*>(d)[1] = -3;
  });
  dates.vt = VT_ARRAY | VT_DATE;
  // A DATE counts days from 30 December 1899, with the time as the fraction: 36526 is 1 January
  // 2000 and .5 is noon.
  dates.parray = MakeArray(VT_DATE, 1, [](void* d) { static_cast<DATE*>(d)[0] = 36526.5; });
  flags.vt = VT_ARRAY | VT_BOOL;
  flags.parray = MakeArray(VT_BOOL, 2, [](void* d) {
    static_cast<VARIANT_BOOL*>(d)[0] = VARIANT_TRUE;
    static_cast<VARIANT_BOOL*>(d)[1] = VARIANT_FALSE;
  });
  strings.vt = VT_ARRAY | VT_BSTR;
  // The second element stays a null BSTR, which has to come out as empty text and still keep its
  // place in the list.
  strings.parray = MakeArray(VT_BSTR, 2, [](void* d) { static_cast<BSTR*>(d)[0] = SysAllocString(u"s"); });
  variants.vt = VT_ARRAY | VT_VARIANT;
  // Each element converts by its own type. A date is accepted here although a single date is
  // refused, because list entries are text anyway.
  variants.parray = MakeArray(VT_VARIANT, 2, [](void* d) {
    auto* v = static_cast<VARIANT*>(d);
    v[0].vt = VT_R4;
    v[0].fltVal = 1.5f;
    v[1].vt = VT_DATE;
    v[1].date = 36526.0;
  });
  // VT_BYREF arrays are reached through a pointer to the array pointer, so this local has to
  // outlive the conversion.
  SAFEARRAY* shared = strings.parray;
  Var byRef;
  byRef.vt = VT_ARRAY | VT_BSTR | VT_BYREF;
  byRef.pparray = &shared;
  struct Case {
    const char* name;
    const VARIANT* v;
    std::vector<std::wstring> expected;
  } cases[] = {
      {"R8", &reals, {L"0.5", L"-3"}},
      {"DATE", &dates, {L"2000-01-01 12:00:00"}},
      {"BOOL", &flags, {L"-1", L"0"}},
      {"BSTR", &strings, {L"s", L""}},
      {"VARIANT", &variants, {L"1.5", L"2000-01-01 00:00:00"}},
      {"BSTR by reference", &byRef, {L"s", L""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CORBA::Any any;
    ASSERT_TRUE(sicVARIANTToCORBA_Any(*c.v, any));
    EXPECT_EQ(Names(any), c.expected);
  }
  byRef.vt = VT_EMPTY;  // the array belongs to `strings`
}

TEST(VariantToAny, ArraysThatAreNoStringLists) {
  Var integers, mislabelled, errors;
  integers.vt = VT_ARRAY | VT_I4;
  integers.parray = SafeArrayCreateVector(VT_I4, 1, 2);
  mislabelled.vt = VT_ARRAY | VT_R8;  // says doubles, holds shorts
  // Two shorts fill 4 bytes while two doubles would take 16, so trusting the variant's tag would
  // read past the data. The array's own element type has to be compared.
  mislabelled.parray = SafeArrayCreateVector(VT_I2, 1, 2);
  errors.vt = VT_ARRAY | VT_ERROR;
  errors.parray = SafeArrayCreateVector(VT_ERROR, 1, 2);
  CORBA::Any any;
  // Gives the any a known value, so that the extraction after the loop can show that refusals
  // leave it alone.
  any <<= CORBA::Long(1);
  SLogCapture capture;
  for (const VARIANT* v : {static_cast<VARIANT*>(&integers), static_cast<VARIANT*>(&mislabelled),
                           static_cast<VARIANT*>(&errors)}) {
    EXPECT_FALSE(sicVARIANTToCORBA_Any(*v, any));
  }
  CORBA::Long value = 0;
  EXPECT_TRUE(any >>= value);  // unchanged
  for (const auto& report : capture.Assertions()) EXPECT_EQ(report.message, u"no byrefs or arrays are supported");
  // The loop above also passes when nothing was reported; this count rules that out.
  EXPECT_EQ(capture.Assertions().size(), 3u);
}
