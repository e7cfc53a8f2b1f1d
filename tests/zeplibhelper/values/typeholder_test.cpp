/*
 * Exercises holders that each keep one typed value and a flag word, are shared through counted
 * pointers and convert to and from anys, VARIANTs and text. Factories pick the concrete class from
 * the value's type and a version, either for a new value or for a copy of an existing holder.
 * Assignment and comparison expect both sides to be of one kind and report a mismatch. A holder
 * that several owners share is copied before a write, so a change reaches only the owner that
 * asked for it. The tests also fix which failed conversions keep the old value and which reset it.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/typeholder.h>
#include <zeplibhelper/wireob.h>

#include <dunlib/logcapture.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Zeplibhelper400;
using Dunlib400::SWCharString;
using Ptr = TypeHolder::Ptr;

namespace {

constexpr auto V0 = TypeHolder::URL_VERSION_0;
constexpr auto V1 = TypeHolder::URL_VERSION_1;
constexpr auto V2 = TypeHolder::URL_VERSION_2;
constexpr auto V3 = TypeHolder::URL_VERSION_3;

// Starts as VT_EMPTY and releases what it holds at the end of its scope; copies are barred because
// both would free the same string or array.
struct Var : VARIANT {
  Var() { VariantInit(this); }
  ~Var() { VariantClear(this); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

// Copying and marshalling anys with text needs the ORB's code sets.
class OrbEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    int argc = 3;
    // ORB_init may rearrange the argument list and lower argc as it consumes options, so these are
    // writable arrays and not literals. The call timeout is in milliseconds: 5000 is five seconds.
    char arg0[] = "typeholder_test", arg1[] = "-ORBclientCallTimeOutPeriod", arg2[] = "5000";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    orb_ = CORBA::ORB_init(argc, argv);
  }
  // Runs after the last test, so the ORB stays available to every holder that the tests create.
  void TearDown() override { orb_->destroy(); }

 private:
  CORBA::ORB_var orb_;
};

const testing::Environment* const kOrb = testing::AddGlobalTestEnvironment(new OrbEnvironment);

// The starting text makes a conversion that writes nothing visible, which an empty string would
// hide.
SWCharString TextOf(const TypeHolder& h) {
  SWCharString text(u"unset");
  EXPECT_TRUE(h.ToString(text));
  return text;
}

}  // namespace

// One word holds the kind below bit 6, the version delta from bit 6 and the properties from bit
// 16. setFlag replaces everything except the kind, which is why the delta of 5 is back to 0 after
// the next call.
TEST(TypeHolder, FlagWordKeepsTheKind) {
  LongHolder h(5);
  h.setVersionDelta(5);
  h.setFlag(0x20000000);
  EXPECT_EQ(h.getKind(), CORBA::tk_long);
  EXPECT_EQ(h.getVersionDelta(), 0);
  EXPECT_EQ(h.getFlag(), 0x20000000u);
  h.setFlag(0x20000003);  // kind bits: reported and ignored
  EXPECT_EQ(h.getKind(), CORBA::tk_long);
  EXPECT_EQ(h.getFlag(), 0x20000000u);

  // The low byte 0x83 is 0x80 plus 3. The 3 falls on the kind bits and is ignored; 0x80 shifted
  // right by 6 gives a delta of 2. Passing true to getFlag leaves the delta out of the result,
  // passing false keeps it.
  h.setFlag(static_cast<int32_t>(0xA0000083));
  EXPECT_EQ(h.getFlag(true), 0xA0000000u);
  EXPECT_EQ(h.getFlag(false), 0xA0000080u);
  EXPECT_EQ(h.getVersionDelta(), 2);
  h.clearFlag();
  EXPECT_EQ(h.getFlag(), 0u);
  EXPECT_EQ(h.getKind(), CORBA::tk_long);
}

TEST(TypeHolder, PropertyBitsOutsideSixteenToThirtyOneChangeNothing) {
  BoolHolder h;
  // 15 and 32 lie just outside the valid range at either end, and -1 covers negative bit numbers.
  for (int16_t bit : {int16_t{15}, int16_t{32}, int16_t{-1}}) {
    SCOPED_TRACE(bit);
    h.setPropBit(bit);
    EXPECT_EQ(h.getFlag(), 0u);
  }
  // Property constants are bit numbers, not masks: read-only is bit 31, hence 0x80000000, and
  // dirty is bit 29, hence 0x20000000.
  h.setPropBit(CWireObject::ePropReadOnly);
  EXPECT_EQ(h.getFlag(), 0x80000000u);
  EXPECT_TRUE(h.isPropBitSet(31));
  h.setPropBit(CWireObject::ePropDirty);
  h.unsetPropBit(CWireObject::ePropReadOnly);
  EXPECT_EQ(h.getFlag(), 0x20000000u);
  EXPECT_FALSE(h.isPropBitSet(CWireObject::ePropReadOnly));
  h.setVersionDelta(64);  // reported; the low six bits are kept
  EXPECT_EQ(h.getVersionDelta(), 0);
  // 63 is the largest delta: shifted left by 6 it fills 0xFC0, next to the dirty bit and without
  // touching the kind.
  h.setVersionDelta(63);
  EXPECT_EQ(h.getFlag(), 0x20000FC0u);
  EXPECT_EQ(h.getKind(), CORBA::tk_boolean);
}

// A new value made for version 0 gets the oldest class listed for its kind: version 1 for a
// double, version 2 for a long. Integers and strings asked for at version 1 also get their version
// 2 class.
TEST(TypeHolder, FactoriesChooseTheClassByVersion) {
  struct Case {
    const char* label;
    std::function<Ptr()> make;
    const std::type_info& type;
  };
  const Case cases[] = {
      {"double v1", [] { return TypeHolder::CreateTypeHolder(2.5, V1); }, typeid(DoubleHolderV1)},
      {"double v0", [] { return TypeHolder::CreateTypeHolder(2.5, V0); }, typeid(DoubleHolderV1)},
      {"double v2", [] { return TypeHolder::CreateTypeHolder(2.5, V2); }, typeid(DoubleHolderV2)},
      {"double v3", [] { return TypeHolder::CreateTypeHolder(2.5, V3); }, typeid(DoubleHolder)},
      {"float v1", [] { return TypeHolder::CreateTypeHolder(2.5f, V1); }, typeid(FloatHolderV1)},
      {"long v0", [] { return TypeHolder::CreateTypeHolder(int32_t{7}, V0); }, typeid(LongHolderV2)},
      {"long v3", [] { return TypeHolder::CreateTypeHolder(int32_t{7}, V3); }, typeid(LongHolder)},
      {"ulong v2", [] { return TypeHolder::CreateTypeHolder(uint32_t{7}, V2); }, typeid(ULongHolderV2)},
      {"short v3", [] { return TypeHolder::CreateTypeHolder(int16_t{7}, V3); }, typeid(ShortHolder)},
      {"ushort v1", [] { return TypeHolder::CreateTypeHolder(uint16_t{7}, V1); }, typeid(UShortHolderV2)},
      {"bool v3", [] { return TypeHolder::CreateTypeHolder(true, V3); }, typeid(BoolHolder)},
      {"int64 v2", [] { return TypeHolder::CreateTypeHolder(int64_t{7}, V2); }, typeid(LongLongHolderV2)},
      {"string v2", [] { return TypeHolder::CreateTypeHolder(SWCharString(u"a"), V2); }, typeid(SWCharStringHolderV2)},
      {"wide C string v3", [] { return TypeHolder::CreateTypeHolder(u"a", V3); }, typeid(SWCharStringHolder)},
      {"narrow C string", [] { return TypeHolder::CreateTypeHolder("a"); }, typeid(SWCharStringHolder)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ptr h = c.make();
    ASSERT_TRUE(h);
    // Compares the exact dynamic type. A cast to LongHolder would accept LongHolderV2 as well,
    // since the older class derives from the current one.
    EXPECT_EQ(typeid(*h), c.type);
    EXPECT_EQ(h->getFlag(), 0u);
  }
  // Byte 0xE9 becomes U+00E9 directly. The same bytes are not valid UTF-8, so decoding them as
  // such could not give this text.
  EXPECT_EQ(TextOf(*TypeHolder::CreateTypeHolder("\xE9t\xE9")), u"\u00E9t\u00E9");  // widened byte by byte
}

// Version 0 means something else here than for new values: a copy made for version 0 gets the
// current class, even when the source is of an older one.
TEST(TypeHolder, CopyFactoryCopiesFlagsAndValueIntoTheVersionsClass) {
  struct Case {
    const char* label;
    Ptr source;
    TypeHolder::UrlVersion u;
    const std::type_info& type;
  };
  const Case cases[] = {
      {"long v2 to v0", TypeHolder::CreateTypeHolder(int32_t{7}, V0), V0, typeid(LongHolder)},
      {"long to v1", TypeHolder::CreateTypeHolder(int32_t{7}, V3), V1, typeid(LongHolderV2)},
      {"long to v2", TypeHolder::CreateTypeHolder(int32_t{7}, V3), V2, typeid(LongHolderV2)},
      {"long to v3", TypeHolder::CreateTypeHolder(int32_t{7}, V1), V3, typeid(LongHolder)},
      {"double to v1", TypeHolder::CreateTypeHolder(2.5, V3), V1, typeid(DoubleHolderV1)},
      {"double v1 to v0", TypeHolder::CreateTypeHolder(2.5, V1), V0, typeid(DoubleHolder)},
      {"float to v2", TypeHolder::CreateTypeHolder(2.5f, V3), V2, typeid(FloatHolderV2)},
      {"string to v1", TypeHolder::CreateTypeHolder(u"s", V3), V1, typeid(SWCharStringHolderV2)},
      {"any to v2", Ptr(new CORBA_AnyHolder), V2, typeid(CORBA_AnyHolder)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Sets the dirty bit and, with 0x40, a version delta of 1, so the copy has to carry over both
    // parts of the word.
    c.source->setFlag(0x20000040);
    Ptr copy = TypeHolder::CreateTypeHolder(*c.source, c.u);
    ASSERT_TRUE(copy);
    EXPECT_EQ(typeid(*copy), c.type);
    EXPECT_NE(copy.get(), c.source.get());
    EXPECT_EQ(copy->getFlag(), 0x20000040u);
    // The returned pointer holds the only reference, so the copy is not shared with anyone yet.
    EXPECT_EQ(copy->getRefCount(), 1);
    if (c.source->getKind() != CORBA::tk_any) {
      EXPECT_EQ(copy->compare(c.source.get()), 0);
    }
  }
}

// One row a kind: the value's forms in an any, a variant and text, and back.
TEST(TypeHolder, EachKindConvertsToAndFromAnyVariantAndText) {
  struct Case {
    const char* label;
    Ptr holder;
    std::function<bool(const CORBA::Any&)> anyHolds;
    VARTYPE vt;  // 0: no VARIANT form
    const char16_t* text;
    // False where the text has too few digits. The version 1 double prints 1234567 with six
    // significant digits as 1.23457e+06, which reads back as 1234570.
    bool textReadsBack = true;
  };
  const Case cases[] = {
      {"short", TypeHolder::CreateTypeHolder(int16_t{-300}, V3),
       [](const CORBA::Any& a) { CORBA::Short v; return (a >>= v) && v == -300; }, VT_I2, u"-300"},
      {"long", TypeHolder::CreateTypeHolder(int32_t{-5}, V3),
       [](const CORBA::Any& a) { CORBA::Long v; return (a >>= v) && v == -5; }, VT_I4, u"-5"},
      {"long cached", TypeHolder::CreateTypeHolder(int32_t{42}, V3),
       [](const CORBA::Any& a) { CORBA::Long v; return (a >>= v) && v == 42; }, VT_I4, u"42"},
      {"ushort", TypeHolder::CreateTypeHolder(uint16_t{65535}, V3),
       [](const CORBA::Any& a) { CORBA::UShort v; return (a >>= v) && v == 65535; }, VT_UI2, u"65535"},
      {"ulong", TypeHolder::CreateTypeHolder(uint32_t{4000000000u}, V3),
       [](const CORBA::Any& a) { CORBA::ULong v; return (a >>= v) && v == 4000000000u; }, VT_UI4, u"4000000000"},
      {"float", TypeHolder::CreateTypeHolder(0.1f, V3),
       [](const CORBA::Any& a) { CORBA::Float v; return (a >>= v) && v == 0.1f; }, VT_R4, u"0.1"},
      {"double", TypeHolder::CreateTypeHolder(1e300, V3),
       [](const CORBA::Any& a) { CORBA::Double v; return (a >>= v) && v == 1e300; }, VT_R8, u"1e+300"},
      {"double v1", TypeHolder::CreateTypeHolder(1234567.0, V1),
       [](const CORBA::Any& a) { CORBA::Double v; return (a >>= v) && v == 1234567.0; }, VT_R8, u"1.23457e+06", false},
      {"float v1", TypeHolder::CreateTypeHolder(0.5f, V1),
       [](const CORBA::Any& a) { CORBA::Float v; return (a >>= v) && v == 0.5f; }, VT_R4, u"0.5"},
      {"bool", TypeHolder::CreateTypeHolder(true, V3),
       [](const CORBA::Any& a) { CORBA::Boolean v; return (a >>= CORBA::Any::to_boolean(v)) && v; }, VT_BOOL,
       u"1"},
      {"long long", TypeHolder::CreateTypeHolder(int64_t{5000000000}, V3),
       [](const CORBA::Any& a) { CORBA::LongLong v; return (a >>= v) && v == 5000000000; }, 0, u"5000000000"},
      {"string", TypeHolder::CreateTypeHolder(u"caf\u00E9 \U0001F600", V3),
       [](const CORBA::Any& a) {
         // One UTF-16 code unit a CORBA::WChar: U+1F600 is a surrogate pair.
         const CORBA::WChar* v;
         return (a >>= v) && std::wstring(v) == std::wstring{L'c', L'a', L'f', 0xE9, L' ', 0xD83D, 0xDE00};
       },
       VT_BSTR, u"caf\u00E9 \U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TypeHolder& h = *c.holder;

    CORBA::Any any;
    ASSERT_TRUE(h.ToAny(any, V3));
    EXPECT_TRUE(c.anyHolds(any));
    Ptr fromAny = TypeHolder::CreateTypeHolder(any);
    ASSERT_TRUE(fromAny);
    EXPECT_EQ(fromAny->getKind(), h.getKind());
    EXPECT_EQ(fromAny->compare(&h), 0);
    // A copy supplies a holder of the right kind, and setting it to 0 first ensures that a later
    // match comes from the conversion and not from the copied value. The same reset precedes the
    // variant and text checks.
    Ptr blank = TypeHolder::CreateTypeHolder(h, V3);
    ASSERT_TRUE(blank->FromString(u"0"));
    EXPECT_TRUE(blank->FromAny(any));
    EXPECT_EQ(blank->compare(&h), 0);

    Var variant;
    EXPECT_EQ(h.ToVariant(variant), c.vt != 0);
    // A kind without a VARIANT form has to leave the variant empty, not half written.
    EXPECT_EQ(variant.vt, c.vt ? c.vt : VARTYPE{VT_EMPTY});
    if (c.vt) {
      Ptr fromVariant = TypeHolder::CreateTypeHolder(variant);
      ASSERT_TRUE(fromVariant);
      EXPECT_EQ(fromVariant->compare(&h), 0);
      ASSERT_TRUE(blank->FromString(u"0"));
      EXPECT_TRUE(blank->FromVariant(variant));
      EXPECT_EQ(blank->compare(&h), 0);
    } else {
      // The variant is still VT_EMPTY here, and a holder refuses to read that.
      EXPECT_FALSE(blank->FromVariant(variant));
    }

    EXPECT_EQ(TextOf(h).str(), c.text);
    ASSERT_TRUE(blank->FromString(u"0"));
    // Reading the text has to succeed in every row, even where digits were lost; only the
    // comparison after it depends on the row.
    EXPECT_TRUE(blank->FromString(c.text));
    EXPECT_EQ(blank->compare(&h) == 0, c.textReadsBack);
  }
}

TEST(TypeHolder, TextThatDoesNotConvertLeavesTheValue) {
  struct Case {
    const char* label;
    Ptr holder;
    const char16_t* text;
  };
  // The two overflow rows are one above the largest value: 32767 for a short, 9223372036854775807
  // for a long long. U+FF13 is a full-width digit three, which must not count as a digit. A
  // leading blank, empty text and trailing letters are refused as well.
  const Case cases[] = {
      {"short overflow", TypeHolder::CreateTypeHolder(int16_t{3}, V3), u"32768"},
      {"long blank", TypeHolder::CreateTypeHolder(int32_t{3}, V3), u" 1"},
      {"long empty", TypeHolder::CreateTypeHolder(int32_t{3}, V3), u""},
      {"ulong negative", TypeHolder::CreateTypeHolder(uint32_t{3}, V3), u"-1"},
      {"long long overflow", TypeHolder::CreateTypeHolder(int64_t{3}, V3), u"9223372036854775808"},
      {"double letters", TypeHolder::CreateTypeHolder(3.0, V3), u"3x"},
      {"double non-ASCII", TypeHolder::CreateTypeHolder(3.0, V3), u"\uFF13"},
      {"bool letters", TypeHolder::CreateTypeHolder(true, V3), u"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Text serves as the common measure of the value, so one loop can check holders of different
    // kinds.
    SWCharString before = TextOf(*c.holder);
    EXPECT_FALSE(c.holder->FromString(c.text));
    EXPECT_EQ(TextOf(*c.holder), before);
  }
  BoolHolder flag;
  // Any non-zero number reads as true; text that is no number is refused, as in the last row
  // above.
  EXPECT_TRUE(flag.FromString(u"2"));
  EXPECT_TRUE(flag.value());
  LongLongHolder big(9);
  // The smallest long long has no positive counterpart, so parsing the digits first and negating
  // afterwards would overflow.
  EXPECT_TRUE(big.FromString(u"-9223372036854775808"));
  EXPECT_EQ(big.value(), std::numeric_limits<int64_t>::min());
}

TEST(TypeHolder, ConversionsOfTheWrongType) {
  CORBA::Any text;
  // The insertion copies the text, and the WString_var frees the duplicate at the end of the
  // statement.
  text <<= CORBA::WString_var(CORBA::wstring_dup(L"x")).in();
  LongHolder longHolder(9);
  // FromAny returns true even when the any holds another type, so its result cannot reveal a
  // mismatch. In this test the long, the flag and the string fall back to 0, false and empty text,
  // while the short stays at 9.
  EXPECT_TRUE(longHolder.FromAny(text));
  EXPECT_EQ(longHolder.value(), 0);  // a long becomes 0
  ShortHolder shortHolder(9);
  EXPECT_TRUE(shortHolder.FromAny(text));
  EXPECT_EQ(shortHolder.value(), 9);  // the others keep their value
  BoolHolder boolHolder(true);
  EXPECT_TRUE(boolHolder.FromAny(text));
  EXPECT_FALSE(boolHolder.value());
  SWCharStringHolder stringHolder(u"kept");
  CORBA::Any number;
  number <<= CORBA::Long(1);
  EXPECT_TRUE(stringHolder.FromAny(number));
  EXPECT_EQ(stringHolder.value(), u"");

  Var one;
  one.vt = VT_BOOL;
  one.boolVal = 1;
  EXPECT_TRUE(boolHolder.FromVariant(one));
  EXPECT_FALSE(boolHolder.value());  // only VARIANT_TRUE is true
  // The factory and FromVariant read the same variant differently: a boolVal of 1 makes a true
  // holder here but set the existing one to false above.
  EXPECT_TRUE(TypeHolder::CreateTypeHolder(one)->compare(TypeHolder::CreateTypeHolder(true, V3).get()) == 0);
  SWCharStringHolder keep(u"kept");
  // Unlike FromAny, FromVariant refuses a variant of another type and keeps the value.
  EXPECT_FALSE(keep.FromVariant(one));
  EXPECT_EQ(keep.value(), u"kept");

  CORBA_AnyHolder anyHolder;
  SWCharString untouched(u"untouched");
  EXPECT_FALSE(anyHolder.ToString(untouched));
  EXPECT_EQ(untouched, u"untouched");
  Var target;
  // A known value in the target shows that the refused conversions below write neither its type
  // nor its number.
  target.vt = VT_I4;
  target.lVal = 4;
  EXPECT_FALSE(anyHolder.ToVariant(target));
  EXPECT_EQ(target.lVal, 4);
  EXPECT_FALSE(anyHolder.FromAny(number));
  EXPECT_FALSE(LongLongHolder(5).ToVariant(target));
  EXPECT_EQ(target.vt, VT_I4);
}

TEST(TypeHolder, CreatesFromAnyOfOtherKindsAsAnyHolder) {
  CORBA::Any nested;
  nested <<= CORBA::Long(12);
  CORBA::Any outer;
  outer <<= nested;
  CORBA::Any narrow;
  narrow <<= "text";
  // A nested any and a narrow string have no holder class of their own, so the factory wraps the
  // whole any.
  for (const CORBA::Any* any : {&outer, &narrow}) {
    Ptr h = TypeHolder::CreateTypeHolder(*any);
    ASSERT_TRUE(h);
    auto* holder = dynamic_cast<CORBA_AnyHolder*>(h.get());
    ASSERT_NE(holder, nullptr);
    // type() returns a reference that the caller must release, which the _var does.
    CORBA::TypeCode_var held = holder->value().type();
    CORBA::TypeCode_var given = any->type();
    EXPECT_TRUE(held->equal(given));
    EXPECT_GT(holder->getSize(), 32u);
    CORBA::Any out;
    EXPECT_TRUE(holder->ToAny(out, V3));
    CORBA::TypeCode_var copied = out.type();
    EXPECT_TRUE(copied->equal(given));
  }
  const CORBA::Any* inner = nullptr;
  CORBA::Any out;
  // The temporary holder is released at the end of this statement, so the nested value read next
  // has to live in out. The inner pointer in turn is valid only as long as out is.
  TypeHolder::CreateTypeHolder(outer)->ToAny(out, V3);
  ASSERT_TRUE(out >>= inner);
  CORBA::Long value = 0;
  EXPECT_TRUE(*inner >>= value);
  EXPECT_EQ(value, 12);
}

TEST(TypeHolder, CreatesFromVariantsByValueAndByReference) {
  LONG referenced = 77;
  Var byRef;
  byRef.vt = VT_I4 | VT_BYREF;
  byRef.plVal = &referenced;
  // Without a version argument, the factory gives the current class. The value is read through the
  // reference, so the holder contains 77 itself.
  Ptr h = TypeHolder::CreateTypeHolder(byRef);
  ASSERT_TRUE(h);
  EXPECT_EQ(typeid(*h), typeid(LongHolder));
  EXPECT_EQ(static_cast<LongHolder&>(*h).value(), 77);

  for (VARTYPE vt : {VARTYPE{VT_DATE}, VARTYPE{VT_EMPTY}, VARTYPE{VT_UI1}, VARTYPE(VT_ARRAY | VT_VARIANT)}) {
    SCOPED_TRACE(vt);
    Var other;
    other.vt = vt;
    // A type without a holder gives an empty pointer, which callers must test before use.
    EXPECT_FALSE(TypeHolder::CreateTypeHolder(other));
    // VariantClear goes by the type tag. With the array tag left in place, the destructor would
    // try to free an array that was never set.
    other.vt = VT_EMPTY;
  }
}

TEST(TypeHolder, AssignmentAndComparisonStayWithinAKind) {
  ULongHolder target(3);
  LongHolder source(9);
  source.setFlag(0x20000000);
  Dunlib400::SLogCapture capture;
  target = source;  // reported: another kind, nothing changes
  EXPECT_EQ(target.value(), 3u);
  EXPECT_EQ(target.getFlag(), 0u);
  EXPECT_EQ(source.compare(&target), -1);
  std::vector<Dunlib400::SAssertRecord> reports = capture.Assertions();
  // The assignment makes one report and the comparison two: its own kind check, then the base
  // class version it falls back to, which returns the -1 seen above.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].expression, u"CORBA_tk_ulong == h.getKind()");
  EXPECT_EQ(reports[1].expression, u"CORBA_tk_long == p->getKind()");
  EXPECT_EQ(reports[2].expression, u"false");  // the base comparison
  EXPECT_NE(reports[0].file.find("typeholder"), std::string::npos);
  EXPECT_GT(reports[0].line, 0);

  LongHolderV2 older(1);
  LongHolder& base = older;
  // Assigning through the base reference changes flags and value only; the object remains a
  // LongHolderV2.
  base = source;  // a subclass takes flags and value
  EXPECT_EQ(older.value(), 9);
  EXPECT_EQ(older.getFlag(), 0x20000000u);
  EXPECT_TRUE(older == source);

  DoubleHolder nan(std::nan("")), one(1.0);
  // Neither less-than nor equality holds for a NaN, so both directions end at 1 and the sign says
  // nothing about order.
  EXPECT_EQ(nan.compare(&one), 1);
  EXPECT_EQ(one.compare(&nan), 1);
  // The address of a temporary cannot be taken directly, but operator= returns a reference that
  // allows it. Both temporaries live until the end of the full expression, so the pointer is valid
  // during the call.
  EXPECT_EQ(BoolHolder(false).compare(&BoolHolder(true).operator=(BoolHolder(true))), -1);
  EXPECT_TRUE(LongHolder(-2) < LongHolder(1));
  // As a signed 32-bit number 4000000000 would be -294967296 and compare as smaller, so this needs
  // an unsigned comparison.
  EXPECT_TRUE(ULongHolder(4000000000u) > ULongHolder(1));

  SWCharStringHolder lower(u"abc"), upper(u"ABC");
  EXPECT_EQ(lower.compareNoCase(&upper), 0);
  EXPECT_NE(lower.compare(&upper), 0);
  EXPECT_EQ(lower.compareNoCase(&source), -1);
}

TEST(TypeHolder, SharedHolderIsCopiedBeforeAWrite) {
  Ptr entry = TypeHolder::CreateTypeHolder(int32_t{5}, V2);
  TypeHolder* original = entry.get();
  {
    // The enclosing block gives this second reference back. Otherwise it would still hold the
    // original holder at the end, and the final count would not be 1.
    Ptr writable = TypeHolder::MakeWritable(entry);  // only the entry: private
    EXPECT_EQ(writable.get(), original);
    static_cast<LongHolder&>(*writable).setValue(6);
  }
  Ptr otherBag = entry;  // a second bag shares the holder
  // Two owners now share the holder, so the call makes a copy and points entry at it, while
  // otherBag keeps the original with the value 6. A caller must write through the returned pointer
  // and not through one taken earlier.
  Ptr writable = TypeHolder::MakeWritable(entry);
  ASSERT_TRUE(writable);
  EXPECT_NE(writable.get(), original);
  EXPECT_EQ(entry.get(), writable.get());
  EXPECT_EQ(typeid(*writable), typeid(LongHolder));  // version 0 copies are version 3 classes
  static_cast<LongHolder&>(*writable).setValue(7);
  EXPECT_EQ(static_cast<LongHolder&>(*otherBag).value(), 6);
  EXPECT_EQ(otherBag->getRefCount(), 1);
}

TEST(TypeHolder, SizeEstimates) {
  EXPECT_EQ(LongHolder(1).getSize(), 20u);
  EXPECT_EQ(DoubleHolderV1(1).getSize(), 28u);
  EXPECT_EQ(LongLongHolder(1).getSize(), 28u);
  EXPECT_EQ(SWCharStringHolder().getSize(), 36u);
  // The text has 28 characters of two bytes each, so the estimate must reach 20 + 56 + 20 = 96. It
  // is a lower bound because a string may reserve more room than its length needs.
  EXPECT_GE(SWCharStringHolder(u"a string longer than sixteen").getSize(), 20u + 2u * 28u + 20u);
  EXPECT_EQ(GetStringAllocSize(Dunlib400::SAsciiString()), 16u);
  // Three characters raise the estimate from 16 to 32, so it does not grow by one byte a
  // character.
  EXPECT_EQ(GetStringAllocSize(Dunlib400::SAsciiString("abc")), 32u);
}
