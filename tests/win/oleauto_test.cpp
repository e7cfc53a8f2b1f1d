/*
 * Checks string allocation, the copying, conversion and comparison of variants, and safe arrays.
 * Conversions and comparisons run from tables whose rows set up their operands through small
 * functions, and each row gets fresh variants so that nothing carries over to the next. Var owns
 * what a variant holds, and the Unique wrappers own separate strings and arrays, so memory is
 * released at the end of the scope even when a failed assertion leaves the test early.
 */
#include <gtest/gtest.h>
#include <win/oleauto.h>

#include <cmath>
#include <string>

namespace {

// A variant that clears itself.
struct Var : VARIANT {
  // VariantInit sets the type without reading the old one; the destructor's VariantClear reads it
  // to decide what to free, so it must not meet an uninitialized variant.
  Var() { VariantInit(this); }
  ~Var() { VariantClear(this); }
  // A member-wise copy would leave two owners of one string or array, and both destructors would
  // free it.
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

// Clears first, because overwriting bstrVal would lose a string already held. The variant must
// therefore be initialized before the call.
void SetText(VARIANT& v, const char16_t* text) {
  VariantClear(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
}

// Takes the length from the BSTR's prefix instead of searching for a terminator, so embedded nulls
// survive. The type is not checked: the variant must hold a string.
std::u16string TextOf(const VARIANT& v) { return std::u16string(v.bstrVal, SysStringLen(v.bstrVal)); }

}  // namespace

TEST(BSTR, KeepsLengthAndTerminator) {
  UniqueBSTR text(SysAllocString(u"abc"));
  ASSERT_TRUE(text);
  EXPECT_EQ(SysStringLen(text.get()), 3u);
  EXPECT_EQ(text.get()[3], u'\0');
  // The explicit length of 3 keeps the null in the middle; SysAllocString would stop after the
  // first character.
  UniqueBSTR inner(SysAllocStringLen(u"a\0b", 3));
  EXPECT_EQ(SysStringLen(inner.get()), 3u);
  EXPECT_EQ(std::u16string(inner.get(), 3), std::u16string(u"a\0b", 3));
  UniqueBSTR zeroed(SysAllocStringLen(nullptr, 2));
  EXPECT_EQ(zeroed.get()[0], u'\0');
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocStringLen(u"", 0x7FFFFFFF), nullptr);  // the byte count would not fit the prefix
}

TEST(VariantCopy, CopiesStringsAndArraysDeeply) {
  Var source, copy;
  SetText(source, u"text");
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  // Equal text behind different pointers shows a real duplicate.
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(TextOf(copy), u"text");

  Var list;
  list.vt = VT_ARRAY | VT_VARIANT;
  list.parray = SafeArrayCreateVector(VT_VARIANT, 1, 2);
  // The elements of a new vector start as empty variants, so SetText may clear items[0]. The array
  // owns the string from then on.
  auto* items = static_cast<VARIANT*>(list.parray->pvData);
  SetText(items[0], u"a");
  ASSERT_EQ(VariantCopy(&copy, &list), S_OK);  // replaces the string copy
  ASSERT_EQ(copy.vt, VT_ARRAY | VT_VARIANT);
  EXPECT_NE(copy.parray, list.parray);
  EXPECT_EQ(TextOf(static_cast<VARIANT*>(copy.parray->pvData)[0]), u"a");
}

TEST(VariantChangeType, ConvertsBetweenKinds) {
  struct Case {
    const char* label;
    void (*set)(VARIANT&);
    VARTYPE target;
    HRESULT hr;
    // Null in the failing rows; the loop calls it only when hr is a success code.
    void (*check)(const VARIANT&);
  };
  // Static because the setters convert to plain function pointers: their lambdas capture nothing
  // and can reach only objects with static storage.
  static LONG referenced = 7;
  static Var inner;
  inner.vt = VT_I2;
  inner.iVal = -3;
  // Rounding half to even turns 2.5 into 2, not 3. VARIANT_TRUE is -1, so both the long and the
  // text come out as -1. 70000 is above the short limit of 32767 and 4294967295 above the long
  // limit of 2147483647, so both must overflow instead of wrapping.
  const Case cases[] = {
      {"long to text", [](VARIANT& v) { v.vt = VT_I4; v.lVal = -42; }, VT_BSTR, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(TextOf(v), u"-42"); }},
      {"text to long", [](VARIANT& v) { SetText(v, u" 42 "); }, VT_I4, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.lVal, 42); }},
      {"text to double", [](VARIANT& v) { SetText(v, u"-2.5e3"); }, VT_R8, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.dblVal, -2500.0); }},
      {"not a number", [](VARIANT& v) { SetText(v, u"4x"); }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {"empty text", [](VARIANT& v) { SetText(v, u""); }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {"long to short overflows", [](VARIANT& v) { v.vt = VT_I4; v.lVal = 70000; }, VT_I2, DISP_E_OVERFLOW, nullptr},
      {"unsigned overflows long", [](VARIANT& v) { v.vt = VT_UI4; v.ulVal = 4294967295u; }, VT_I4, DISP_E_OVERFLOW,
       nullptr},
      {"negative to unsigned", [](VARIANT& v) { v.vt = VT_I2; v.iVal = -1; }, VT_UI2, DISP_E_OVERFLOW, nullptr},
      {"half rounds to even", [](VARIANT& v) { v.vt = VT_R8; v.dblVal = 2.5; }, VT_I4, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.lVal, 2); }},
      {"NaN overflows", [](VARIANT& v) { v.vt = VT_R8; v.dblVal = std::nan(""); }, VT_I4, DISP_E_OVERFLOW, nullptr},
      {"bool to long", [](VARIANT& v) { v.vt = VT_BOOL; v.boolVal = VARIANT_TRUE; }, VT_I4, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.lVal, -1); }},
      {"bool to text", [](VARIANT& v) { v.vt = VT_BOOL; v.boolVal = VARIANT_TRUE; }, VT_BSTR, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(TextOf(v), u"-1"); }},
      {"word to bool", [](VARIANT& v) { SetText(v, u"true"); }, VT_BOOL, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.boolVal, VARIANT_TRUE); }},
      {"number to bool", [](VARIANT& v) { v.vt = VT_UI1; v.bVal = 2; }, VT_BOOL, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.boolVal, VARIANT_TRUE); }},
      {"double to text", [](VARIANT& v) { v.vt = VT_R8; v.dblVal = 0.1; }, VT_BSTR, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(TextOf(v), u"0.1"); }},
      {"float too large", [](VARIANT& v) { v.vt = VT_R8; v.dblVal = 1e300; }, VT_R4, DISP_E_OVERFLOW, nullptr},
      {"date as number", [](VARIANT& v) { v.vt = VT_DATE; v.date = 45000.5; }, VT_R8, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.dblVal, 45000.5); }},
      {"date has no text", [](VARIANT& v) { v.vt = VT_DATE; v.date = 1; }, VT_BSTR, DISP_E_TYPEMISMATCH, nullptr},
      {"empty to long", [](VARIANT&) {}, VT_I4, S_OK, [](const VARIANT& v) { EXPECT_EQ(v.lVal, 0); }},
      {"null to long", [](VARIANT& v) { v.vt = VT_NULL; }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {"by reference", [](VARIANT& v) { v.vt = VT_I4 | VT_BYREF; v.plVal = &referenced; }, VT_I4, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.lVal, 7); }},
      {"variant by reference", [](VARIANT& v) { v.vt = VT_VARIANT | VT_BYREF; v.pvarVal = &inner; }, VT_I4, S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.lVal, -3); }},
      {"null reference", [](VARIANT& v) { v.vt = VT_I4 | VT_BYREF; v.plVal = nullptr; }, VT_I4,
       DISP_E_TYPEMISMATCH, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Var source, target;
    c.set(source);
    // A known value goes in first, so that a failed conversion that cleared or overwrote the
    // target would be noticed.
    target.vt = VT_I4;
    target.lVal = 99;
    EXPECT_EQ(VariantChangeType(&target, &source, 0, c.target), c.hr);
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(target.vt, c.target);
      c.check(target);
    } else {
      EXPECT_EQ(target.vt, VT_I4);  // unchanged on failure
      EXPECT_EQ(target.lVal, 99);
    }
  }
}

TEST(VariantChangeType, ConvertsInPlace) {
  Var v;
  SetText(v, u"12");
  // Source and target are one variant here, so the text has to be read before the result replaces
  // it.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I2), S_OK);  // the string is freed, not leaked
  EXPECT_EQ(v.vt, VT_I2);
  EXPECT_EQ(v.iVal, 12);
}

TEST(VarCmp, OrdersNumbersAndStrings) {
  struct Case {
    const char* label;
    void (*left)(VARIANT&);
    void (*right)(VARIANT&);
    ULONG flags;
    // Holds a comparison result or an error, since VarCmp returns both through its HRESULT.
    HRESULT expected;
  };
  // A string ranks above a number whatever it says, so "1" is greater than 5. By code unit b
  // (0x62) is above B (0x42), and NORM_IGNORECASE makes them equal.
  const Case cases[] = {
      {"long below double", [](VARIANT& v) { v.vt = VT_I4; v.lVal = 2; },
       [](VARIANT& v) { v.vt = VT_R8; v.dblVal = 2.5; }, 0, VARCMP_LT},
      {"bool equals minus one", [](VARIANT& v) { v.vt = VT_BOOL; v.boolVal = VARIANT_TRUE; },
       [](VARIANT& v) { v.vt = VT_I2; v.iVal = -1; }, 0, VARCMP_EQ},
      {"strings by code unit", [](VARIANT& v) { SetText(v, u"b"); }, [](VARIANT& v) { SetText(v, u"B"); }, 0,
       VARCMP_GT},
      {"strings without case", [](VARIANT& v) { SetText(v, u"b"); }, [](VARIANT& v) { SetText(v, u"B"); },
       NORM_IGNORECASE, VARCMP_EQ},
      {"string above number", [](VARIANT& v) { SetText(v, u"1"); }, [](VARIANT& v) { v.vt = VT_I4; v.lVal = 5; }, 0,
       VARCMP_GT},
      {"empty is the empty string", [](VARIANT&) {}, [](VARIANT& v) { SetText(v, u""); }, 0, VARCMP_EQ},
      {"null", [](VARIANT& v) { v.vt = VT_NULL; }, [](VARIANT& v) { v.vt = VT_I4; v.lVal = 5; }, 0, VARCMP_NULL},
      {"unsupported kind", [](VARIANT& v) { v.vt = VT_ERROR; }, [](VARIANT&) {}, 0, DISP_E_BADVARTYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Var left, right;
    c.left(left);
    c.right(right);
    EXPECT_EQ(VarCmp(&left, &right, LOCALE_USER_DEFAULT, c.flags), c.expected);
  }
}

TEST(SAFEARRAY, VectorOfStrings) {
  // A lower bound of 1 and two elements give the bounds 1 and 2, while pvData is still indexed
  // from 0.
  UniqueSAFEARRAY array(SafeArrayCreateVector(VT_BSTR, 1, 2));
  ASSERT_TRUE(array);
  EXPECT_EQ(SafeArrayGetDim(array.get()), 1u);
  LONG lower = 0, upper = 0;
  ASSERT_EQ(SafeArrayGetLBound(array.get(), 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 2);
  // Dimensions count from 1 and a vector has one, so 2 is out of range.
  EXPECT_EQ(SafeArrayGetLBound(array.get(), 2, &lower), DISP_E_BADINDEX);

  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array.get(), &data), S_OK);
  static_cast<BSTR*>(data)[1] = SysAllocString(u"second");
  // The lock taken by SafeArrayAccessData makes the destroy fail, so the array stays alive for its
  // owner.
  EXPECT_EQ(SafeArrayDestroy(array.get()), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(array.get()), S_OK);
  // The one matching call has brought the lock count back to zero, so a further unlock is refused.
  EXPECT_EQ(SafeArrayUnaccessData(array.get()), E_INVALIDARG);

  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(array.get(), &copy), S_OK);
  UniqueSAFEARRAY owned(copy);
  // This element was not assigned; a null BSTR stands for an empty string and stays null in the
  // copy.
  EXPECT_EQ(static_cast<BSTR*>(copy->pvData)[0], nullptr);
  EXPECT_EQ(std::u16string(static_cast<BSTR*>(copy->pvData)[1]), u"second");
  EXPECT_NE(static_cast<BSTR*>(copy->pvData)[1], static_cast<BSTR*>(array->pvData)[1]);

  UniqueSAFEARRAY empty(SafeArrayCreateVector(VT_VARIANT, 1, 0));
  ASSERT_TRUE(empty);
  ASSERT_EQ(SafeArrayGetUBound(empty.get(), 1, &upper), S_OK);
  // The upper bound is lower bound plus count minus one: 1 + 0 - 1 = 0, which lies below the lower
  // bound and so marks an empty array.
  EXPECT_EQ(upper, 0);
  EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
}
