// The three text forms of a bag: written, read, round-tripped, and the
// faults a peer's text may hold.

#include <gtest/gtest.h>
#include <support/bagtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <typeinfo>

using namespace Zeplibhelper400;
using namespace bagtest;
using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;

namespace {

constexpr auto V1 = TypeHolder::URL_VERSION_1;
constexpr auto V2 = TypeHolder::URL_VERSION_2;
constexpr auto V3 = TypeHolder::URL_VERSION_3;
constexpr uint32_t kReadOnly = 0x80000000;
constexpr uint32_t kDirty = 0x20000000;
constexpr uint32_t kDelete = 0x04000000;

std::string Text(const CWireObject& bag) { return bag.MakeURLA().str(); }

// Registered while statics are initialized, before the tests run; googletest takes ownership and
// sets the environment up ahead of the first test.
const testing::Environment* const kOrb = testing::AddGlobalTestEnvironment(new OrbEnvironment);

}  // namespace

// The first digit holds bits 31 to 26 and the last the kind in bits 5 to 0; between them come bits
// 25 to 20, 19 to 14 and 11 to 6, as far as they are needed. 0x2000005B gives 8, 0, 0, 1 and P,
// since 0x20000000 >> 26 is 8 and 0x5B is 1 * 64 + 27. Bits 12 and 13 have no digit, hence the
// mask 0x3000 in the checks.
TEST(TypeHolder, FlagsFieldWritesAndReadsTheWord) {
  struct Case {
    uint32_t word;
    const char* field;
  } const cases[] = {{27, ",0P"},           {0x80000003, ",U3"},    {0x0800003F, ",2z"},
                     {0x2000005B, ",8001P"}, {0x2000001B, ",8P"},    {0x00500003, ",053"},
                     {0x0000C003, ",0033"}, {0x00003003, ",03"},  {0xFFFFFFFF & ~0x3000u, ",zzzzz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    SAsciiString text;
    TypeHolder::Int32uToBase64(text, c.word);
    EXPECT_EQ(text.str(), c.field);
    EXPECT_EQ(TypeHolder::Base64ToInt32u(std::string_view(c.field).substr(1)), c.word & ~0x3000u);
  }
  EXPECT_EQ(TypeHolder::Base64ToInt32u("U"), 0x80000000u);
  EXPECT_EQ(TypeHolder::Base64ToInt32u(""), 0u);
  // Longer than a writer writes, or outside the alphabet: no word.
  EXPECT_EQ(TypeHolder::Base64ToInt32u("000003"), 0u);
  EXPECT_EQ(TypeHolder::Base64ToInt32u("0$"), 0u);
}

// Plain ids are base-64 digits without leading zeros: 100000 = 24 * 4096 + 26 * 64 + 32 gives
// "MOU". A leading "0" marks a prefix, whose own digit follows, so 0x0E000005 is "0C5" as C is 14;
// a number of 0 adds no digit, as in "0A". The prefix 0x01 is shortened to ".".
TEST(TypeHolder, PropertyIdFieldWritesAndReadsTheId) {
  struct Case {
    int32_t id;
    const char* field;
  } const cases[] = {{3, "3"},          {64, "10"},         {4095, "zz"},       {100000, "MOU"},
                     {0x01000007, ".7"}, {0x02000003, "023"}, {0x0C000000, "0A"}, {0x0A000001, "0?1"},
                     {0x0B000001, "0@1"}, {0x0E000005, "0C5"}, {0x00FFFFFF, "zzzz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    SAsciiString text;
    TypeHolder::CreateTypeHolder(int32_t{0}, V3)->EncodeAndAppendToString(text, c.id);
    EXPECT_EQ(text.str(), std::string("&") + c.field + ",03");
    EXPECT_EQ(TypeHolder::DecodePropertyId(c.field, V3), c.id);
  }
  // A dynamic id may differ from one process to the next, so the field carries "_" and the name
  // instead of the number.
  const int32_t title = Id(u"Title");
  SAsciiString text;
  TypeHolder::CreateTypeHolder(int32_t{0}, V3)->EncodeAndAppendToString(text, title);
  EXPECT_EQ(text.str(), "&_Title,03");
  EXPECT_EQ(TypeHolder::DecodePropertyId("_Title", V3), title);
  EXPECT_EQ(TypeHolder::DecodePropertyId("SI_NAME", V2), 3);
  // Fields no writer makes read as no id.
  for (const char* bad : {"12345", "0", "00", "0z1", "3$", "_", "_%zz", ".12345"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(TypeHolder::DecodePropertyId(bad, V3), 0);
  }
}

// Elements come out in id order under one header, each as id, value, and a field of flags and
// kind: "0P" is no flags with kind 27, "08" is kind 8. A bag whose properties are all filtered out
// gives an empty text, without the header.
TEST(CWireObject, WritesCompactAndNamedElements) {
  BagPtr bag = NewBag();
  bag->PutText(3, u"abc");
  bag->Put(9, true);
  EXPECT_EQ(Text(*bag), "3&3=abc,0P&9=1,08");

  BagPtr readOnly = NewBag();
  readOnly->Put(5, int32_t{0}, kReadOnly);
  EXPECT_EQ(Text(*readOnly), "3&5,U3");
  EXPECT_EQ(readOnly->MakeURLA(kReadOnly, 0).str(), "");
  SAsciiString element;
  TypeHolder::CreateTypeHolder(int32_t{0}, V2)->setFlag(static_cast<int32_t>(kReadOnly));
  TypeHolder::Ptr v2 = TypeHolder::CreateTypeHolder(int32_t{0}, V2);
  v2->setFlag(static_cast<int32_t>(kReadOnly));
  v2->EncodeAndAppendToString(element, 5);
  EXPECT_EQ(element.str(), "&SI_HIDDEN_OBJECT=0,U3");

  // Zeros, false and the empty string leave their value out in the compact form only.
  BagPtr zeros = NewBag();
  zeros->Put(1, int16_t{0});
  zeros->Put(2, false);
  zeros->PutText(3, u"");
  zeros->Put(4, -7);
  EXPECT_EQ(Text(*zeros), "3&1,02&2,08&3,0P&4=-7,03");
  // The bag's version can change after the holders were made; the same holders now write the named
  // form, still ordered by id and not by name.
  zeros->SetUrlVersion(V2);
  EXPECT_EQ(Text(*zeros), "2:SI_DESCRIPTION=0,02&SI_ID=0,08&SI_NAME=,0P&SI_TABLE=-7,03");
}

// The number texts of the compact and named forms, character for character:
// the shortest text that reads back for reals, plain decimal for integers.
TEST(CWireObject, WritesNumbersInTheirShortestText) {
  struct Case {
    TypeHolder::Ptr holder;
    const char* compact;
    const char* named;
  } const cases[] = {
      {TypeHolder::CreateTypeHolder(2.5, V3), "3&1=2.5,07", "2:SI_DESCRIPTION=2.5,07"},
      {TypeHolder::CreateTypeHolder(1.0 / 3, V3), "3&1=0.3333333333333333,07", "2:SI_DESCRIPTION=0.3333333333333333,07"},
      {TypeHolder::CreateTypeHolder(-0.0, V3), "3&1=-0,07", "2:SI_DESCRIPTION=-0,07"},
      {TypeHolder::CreateTypeHolder(0.0, V3), "3&1=0,07", "2:SI_DESCRIPTION=0,07"},
      {TypeHolder::CreateTypeHolder(10000.0, V3), "3&1=10000,07", "2:SI_DESCRIPTION=10000,07"},
      {TypeHolder::CreateTypeHolder(100000.0, V3), "3&1=1e+05,07", "2:SI_DESCRIPTION=1e+05,07"},
      {TypeHolder::CreateTypeHolder(123456.75, V3), "3&1=123456.75,07", "2:SI_DESCRIPTION=123456.75,07"},
      {TypeHolder::CreateTypeHolder(0.001, V3), "3&1=0.001,07", "2:SI_DESCRIPTION=0.001,07"},
      {TypeHolder::CreateTypeHolder(0.0001, V3), "3&1=1e-04,07", "2:SI_DESCRIPTION=1e-04,07"},
      {TypeHolder::CreateTypeHolder(1e300, V3), "3&1=1e+300,07", "2:SI_DESCRIPTION=1e+300,07"},
      {TypeHolder::CreateTypeHolder(5e-324, V3), "3&1=5e-324,07", "2:SI_DESCRIPTION=5e-324,07"},
      {TypeHolder::CreateTypeHolder(-1.7976931348623157e308, V3), "3&1=-1.7976931348623157e+308,07",
       "2:SI_DESCRIPTION=-1.7976931348623157e+308,07"},
      {TypeHolder::CreateTypeHolder(-2.2250738585072014e-308, V3), "3&1=-2.2250738585072014e-308,07",
       "2:SI_DESCRIPTION=-2.2250738585072014e-308,07"},
      {TypeHolder::CreateTypeHolder(std::numeric_limits<double>::infinity(), V3), "3&1=inf,07",
       "2:SI_DESCRIPTION=inf,07"},
      {TypeHolder::CreateTypeHolder(0.1f, V3), "3&1=0.1,06", "2:SI_DESCRIPTION=0.1,06"},
      {TypeHolder::CreateTypeHolder(-3.4028235e38f, V3), "3&1=-3.4028235e+38,06",
       "2:SI_DESCRIPTION=-3.4028235e+38,06"},
      {TypeHolder::CreateTypeHolder(int64_t{-9223372036854775807 - 1}, V3), "3&1=-9223372036854775808,0L",
       "2:SI_DESCRIPTION=-9223372036854775808,0L"},
      {TypeHolder::CreateTypeHolder(int64_t{9223372036854775807}, V3), "3&1=9223372036854775807,0L",
       "2:SI_DESCRIPTION=9223372036854775807,0L"},
      {TypeHolder::CreateTypeHolder(uint32_t{4294967295u}, V3), "3&1=4294967295,05", "2:SI_DESCRIPTION=4294967295,05"},
      {TypeHolder::CreateTypeHolder(int32_t{-2147483647 - 1}, V3), "3&1=-2147483648,03",
       "2:SI_DESCRIPTION=-2147483648,03"},
      {TypeHolder::CreateTypeHolder(int16_t{-32768}, V3), "3&1=-32768,02", "2:SI_DESCRIPTION=-32768,02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compact);
    BagPtr bag = NewBag();
    bag->SetPropW(1, c.holder);
    EXPECT_EQ(Text(*bag), c.compact);
    bag->SetUrlVersion(V2);
    EXPECT_EQ(Text(*bag), c.named);
  }
}

// The bag's version decides the form of each element, whatever class its holder has. If the
// compact holder wrote itself here, "&_Count=5,03" would stand under a "2:" header.
TEST(CWireObject, WritesEachElementInTheBagsForm) {
  // Holders of the compact class in a named bag and the other way round.
  BagPtr named = NewBag(V2);
  named->PutText(Id(u"Title"), u"abc");
  named->Put(Id(u"Count"), 5, 0, V3);
  EXPECT_EQ(Text(*named), "2:Title=abc,0P&Count=5,03");

  BagPtr compact = NewBag(V3);
  compact->PutText(3, u"abc", 0, V2);
  EXPECT_EQ(Text(*compact), "3&3=abc,0P");

  // A named bag's element of a fixed id without a row goes by "#59#", escaped.
  BagPtr unnamed = NewBag(V2);
  unnamed->Put(59, 1);
  EXPECT_EQ(Text(*unnamed), "2:%2359%23=1,03");
  EXPECT_EQ(ReadBag(Text(*unnamed).c_str())->Text(59), "1");
}

// This form writes value, flags and kind as separate decimal fields. The flags print as a signed
// number, so the read-only bit 0x80000000 shows as -2147483648.
TEST(CWireObject, WritesVersionOneText) {
  BagPtr bag = NewBag(V1);
  bag->PutText(Id(u"Title"), u"a b&c", 0, V1);
  bag->Put(Id(u"Count"), 5, kReadOnly, V1);
  EXPECT_EQ(Text(*bag), "wireob01://Title=a%20b%26c,0,27&Count=5,-2147483648,3");
  EXPECT_EQ(bag->MakeURLW(), SWCharString(u"wireob01://Title=a%20b%26c,0,27&Count=5,-2147483648,3"));
  // An any has no text: left out, not written with the previous element's value.
  CORBA::Any any;
  bag->SetPropW(2, TypeHolder::CreateTypeHolder(any));
  EXPECT_EQ(Text(*bag), "wireob01://Title=a%20b%26c,0,27&Count=5,-2147483648,3");
  BagPtr onlyAny = NewBag(V1);
  onlyAny->SetPropW(2, TypeHolder::CreateTypeHolder(any));
  EXPECT_EQ(Text(*onlyAny), "");
}

// The header depends on elements actually written, not on the number of properties: a bag holding
// only an any must give an empty text.
TEST(CWireObject, LeavesOutAnysAndWritesNoHeaderWithoutElements) {
  CORBA::Any any;
  for (auto v : {V2, V3}) {
    SCOPED_TRACE(v);
    BagPtr bag = NewBag(v);
    bag->SetPropW(1, TypeHolder::CreateTypeHolder(any));
    EXPECT_EQ(Text(*bag), "");
    bag->Put(2, 7);
    bag->SetPropW(3, TypeHolder::CreateTypeHolder(any));
    EXPECT_EQ(Text(*bag), v == V2 ? "2:SI_ID=7,03" : "3&2=7,03");
  }
  // Anys between many elements, wherever the text stands when one is left out.
  BagPtr many = NewBag();
  std::string expected = "3";
  // Ids 1 to 63 are a single digit each, so the alphabet can be indexed directly. Multiplying by
  // 1001 makes the values four or five digits long, which varies the position at which an any is
  // dropped; a leftover piece of its element would break the comparison.
  for (int32_t id = 1; id < 64; ++id) {
    if (id % 3 == 0) {
      many->SetPropW(id, TypeHolder::CreateTypeHolder(any));
      continue;
    }
    many->Put(id, id * 1001);
    expected += "&" + std::string(1, "0123456789?@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"[id]) + "=" +
                std::to_string(id * 1001) + ",03";
  }
  EXPECT_EQ(Text(*many), expected);
  EXPECT_EQ(Text(*NewBag()), "");
  EXPECT_EQ(NewBag(V1)->MakeURLW(), SWCharString());
}

// A delta holds only the dirty properties. Id 64 is "10", and the plain delta clears the dirty
// flag, giving "03"; the keeping one leaves bit 29 in the first digit, 0x20000000 >> 26 = 8,
// giving "83".
TEST(CWireObject, WritesDeltas) {
  BagPtr bag = NewBag();
  EXPECT_EQ(bag->MakeURLADelta().str(), "");
  bag->PutText(3, u"clean");
  EXPECT_EQ(bag->MakeURLADelta().str(), "");
  bag->Put(64, 7, kDirty);
  EXPECT_EQ(bag->MakeURLADelta().str(), "3&10=7,03");
  EXPECT_EQ(bag->MakeURLADeltaKeepDirtyFlag().str(), "3&10=7,83");
  // The version delta never travels in a text.
  bag->Put(65, 1, kDirty | (5u << 6));
  EXPECT_EQ(bag->MakeURLADeltaKeepDirtyFlag().str(), "3&10=7,83&11=1,83");

  // A version-1 bag writes its deltas under the header "3", in the compact form, which reads back.
  BagPtr wide = NewBag(V1);
  wide->Put(3, 7, kDirty, V1);
  EXPECT_EQ(wide->MakeURLADelta().str(), "3&3=7,03");
  EXPECT_EQ(ReadBag(wide->MakeURLADelta().c_str())->Text(3), "7");
}

// The first mask picks properties that carry a flag, and the second leaves out those that do. With
// none as the first, all properties outside the second are written, yet none for both writes
// nothing. The dirty flag is kept in the text.
TEST(CWireObject, GetWritesOneHeaderOfTheAskedVersion) {
  BagPtr bag = NewBag();
  bag->Put(3, 1, kReadOnly);
  bag->Put(4, 2, kDirty);
  bag->Put(5, 3);
  // Preset with junk to show that Get clears both outputs even when it writes no element.
  SAsciiString text("junk");
  uint32_t length = 99;
  EXPECT_EQ(bag->Get(text, length, CWireObject::ePropNone, CWireObject::ePropNone, V3), 0);
  EXPECT_EQ(text.str(), "");
  EXPECT_EQ(length, 0u);
  // The return value and the length differ: 14 is returned for a text of 15 characters.
  EXPECT_EQ(bag->Get(text, length, CWireObject::ePropNone, CWireObject::ePropReadOnly, V3), 14);
  EXPECT_EQ(text.str(), "3&4=2,83&5=3,03");
  EXPECT_EQ(length, 15u);
  bag->Get(text, length, CWireObject::ePropDirty, CWireObject::ePropReadOnly, V2);
  EXPECT_EQ(text.str(), "2:SI_TABLE=2,83");
  // Only version 2 writes the named form.
  bag->Get(text, length, CWireObject::ePropDirty, CWireObject::ePropReadOnly, TypeHolder::URL_VERSION_1);
  EXPECT_EQ(text.str(), "3&4=2,83");
  EXPECT_EQ(bag->Get(text, length, CWireObject::ePropIndex, CWireObject::ePropReadOnly, V3), 0);
  EXPECT_EQ(text.str(), "");
}

// A nested bag stands between braces with its own header, and its text is not escaped. "2z" is the
// flag 0x08000000 with kind 63. An empty nested bag keeps its element, with bare braces and no
// inner header.
TEST(CWireObject, WritesNestedBags) {
  BagPtr inner = NewBag();
  inner->PutText(3, u"abc");
  BagPtr bag = NewBag();
  bag->PutBag(4, inner);
  EXPECT_EQ(Text(*bag), "3&4={3&3=abc,0P},2z");
  bag->PutBag(5, NewBag());
  EXPECT_EQ(Text(*bag), "3&4={3&3=abc,0P},2z&5={},2z");
}

// A true result does not mean that each element was stored: "3&3=abc", which ends before its
// flags, gives true and leaves the property out. In "3&3=abc,&9=1,08" element 3 is dropped and 9
// is still read, but the same empty flags at the end of the text give false. Values must fit their
// kind, so 32768 fails for the 16-bit kind 2 while -32768 passes. "<absent>", -1 and 0xDEADBEEF
// are what the test bag reports for a missing property.
TEST(CWireObject, ReadsTheTextForms) {
  struct Case {
    const char* text;
    bool result;
    int32_t id;
    const char* value;  // the holder's text, or "<absent>"
    int kind;
    uint32_t flags;
  } const cases[] = {
      {"3&3=abc,0P&9=1,08", true, 9, "1", 8, 0},
      {"3&5,U3", true, 5, "0", 3, kReadOnly},
      {"3&.7=5,03", true, 0x01000007, "5", 3, 0},
      {"3&023=5,03", true, 0x02000003, "5", 3, 0},
      {"3&0A,03", true, 0x0C000000, "0", 3, 0},
      {"3&3=abc", true, 3, "<absent>", -1, 0xDEADBEEF},
      {"3&3=abc,0P&", true, 3, "abc", 27, 0},
      {"3&3=a=b,0P", false, 3, "<absent>", -1, 0xDEADBEEF},
      {"2:SI_NAME=abc,0P", true, 3, "abc", 27, 0},
      {"wireob01://SI_NAME=abc,0,27", true, 3, "abc", 27, 0},
      {"wireob01://SI_NAME=abc,0", true, 3, "<absent>", -1, 0xDEADBEEF},
      {"wireob01://SI_NAME=5,-2147483648,3", true, 3, "5", 3, kReadOnly},
      {"3&3=abc,&9=1,08", true, 3, "<absent>", -1, 0xDEADBEEF},
      {"3&3=abc,", false, 3, "<absent>", -1, 0xDEADBEEF},
      {"3&3=-32768,02", true, 3, "-32768", 2, 0},
      {"3&3=32768,02", false, 3, "<absent>", -1, 0xDEADBEEF},
      {"3&3=18446744073709551615,0N", false, 3, "<absent>", -1, 0xDEADBEEF},
      {"3&3=2.5,07", true, 3, "2.5", 7, 0},
      {"3&3,1P", true, 3, "", 27, kDelete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BagPtr bag = NewBag();
    EXPECT_EQ(bag->Set(SAsciiString(c.text)), c.result);
    EXPECT_EQ(bag->Text(c.id), c.value);
    EXPECT_EQ(bag->Kind(c.id), c.kind);
    EXPECT_EQ(bag->Flags(c.id), c.flags);
  }
  BagPtr title = ReadBag("3&_Title=x,0P");
  EXPECT_EQ(title->Text(Id(u"Title")), "x");
  EXPECT_EQ(ReadBag("3&3=abc,&9=1,08")->Text(9), "1");
  // An empty text is refused, unlike a bare header "3", which reads as a bag without elements.
  EXPECT_FALSE(NewBag()->Set(SAsciiString()));
}

// The holder classes follow the version of the reading bag and not that of the text: a compact
// text read into a V2 bag yields V2 holders.
TEST(CWireObject, ReadsIntoTheBagsClasses) {
  BagPtr bag = ReadBag("3&3=abc,0P&4=2.5,07", V2);
  EXPECT_NE(dynamic_cast<const SWCharStringHolderV2*>(bag->Holder(3).get()), nullptr);
  EXPECT_NE(dynamic_cast<const DoubleHolderV2*>(bag->Holder(4).get()), nullptr);
  // Strings of version-1 texts are compact-class holders whatever the bag.
  BagPtr wide = ReadBag("wireob01://SI_NAME=abc,0,27&SI_TABLE=2.5,0,7", V1);
  // typeid demands exactly this class, where a dynamic_cast would also accept one derived from it.
  EXPECT_EQ(typeid(*wide->Holder(3)), typeid(SWCharStringHolder));
  EXPECT_NE(dynamic_cast<const DoubleHolderV1*>(wide->Holder(4).get()), nullptr);
}

// Reading is not all or nothing. Earlier properties stay, and elements before the fault are
// stored, so a caller that needs the old state after a false result has to read into a separate
// bag.
TEST(CWireObject, KeepsWhatItReadBeforeAFault) {
  BagPtr bag = NewBag();
  bag->Put(1, 11);
  EXPECT_FALSE(bag->Set(SAsciiString("3&3=abc,0P&4=x=y,03")));
  EXPECT_EQ(bag->Text(1), "11");
  EXPECT_EQ(bag->Text(3), "abc");
  EXPECT_EQ(bag->Text(4), "<absent>");
}

// Texts from peers that a reader must survive; each gives a clear result and
// never reads outside the text.
TEST(CWireObject, RefusesMalformedTexts) {
  struct Case {
    const char* text;
    bool result;
    unsigned count;
  } const cases[] = {
      {"3", true, 0},
      {"2", true, 0},
      {"2:", true, 0},
      {"3&", true, 0},
      {"w", false, 0},
      {"wireob01:/", false, 0},
      {"wireob01://", true, 0},
      {"3&3}=x,0P", false, 0},              // stray "}"
      {"3&3=x,0P&4}=1,03", false, 1},       // stray "}" after an element
      {"3&4={,2z", true, 0},                // "{," never closes
      {"3&4={}x,2z", false, 0},             // text after a nested value
      {"3&4=a{},2z", false, 0},             // "{" inside a value
      {"3&{}=1,03", false, 0},              // "{" inside an id
      {"3&4=x,2z", false, 0},               // a bag without braces
      {"3&4={},0P", false, 0},              // braces around a string
      {"3&12345=1,03", false, 0},           // five id digits
      {"3&12345=1,03&3=a,0P", true, 1},
      {"3&0=1,03", false, 0},               // prefix marker without its digit
      {"3&=1,03", false, 0},                // no id: id 0 names no property
      {"3&3=1,0$3", false, 0},              // flags digit outside the alphabet
      {"3&3=1,000003", false, 0},           // six flags digits
      {"3&3=%zz,0P", false, 0},             // malformed escape
      {"3&3=%4,0P&4=ok,0P", true, 1},
      {"3&3=1,0Q", false, 0},               // kind 28 is no kind of a holder
      {"2:%=1,03", false, 0},
      {"wireob01://SI_NAME=abc,0,x", false, 0},        // kind does not convert
      {"wireob01://SI_NAME=abc,x,27", false, 0},       // flags do not convert
      {"wireob01://SI_NAME=%zz,0,27", false, 0},
      {"wireob01://SI_NAME=1,0,3&SI_ID=1,0,99&SI_TABLE=1,0,3", false, 1},
      {"wireob01://=1,0,3", false, 0},
      {"wireob01://SI_NAME=1,0,3=", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BagPtr bag = NewBag();
    EXPECT_EQ(bag->Set(SAsciiString(c.text)), c.result);
    EXPECT_EQ(bag->GetCount(), c.count);
  }
  // A wide text with a character outside ASCII is no bag text.
  EXPECT_FALSE(NewBag()->Set(u"3&3=\u0126,0P"));
}

TEST(CWireObject, BoundsTheNestingOfTexts) {
  // Wraps the text from the inside out: depth 1 gives "3&4={3&3=x,0P},2z".
  auto nested = [](int depth) {
    std::string text = "3&3=x,0P";
    for (int i = 0; i < depth; ++i) text = "3&4={" + text + "},2z";
    return text;
  };
  BagPtr shallow = ReadBag(nested(10).c_str());
  EXPECT_EQ(shallow->GetCount(), 1u);
  EXPECT_EQ(Text(*shallow), nested(10));

  BagPtr deep = NewBag();
  // A text nested too deeply is refused as a whole: not even the outermost element is stored.
  EXPECT_FALSE(deep->Set(SAsciiString(nested(100))));
  EXPECT_EQ(deep->GetCount(), 0u);
  // Bags nested deeper than any text may carry: the walks stop at the bound.
  BagPtr top = NewBag();
  BagPtr level = top;
  // PutBag builds the chain directly, past any limit of the readers, so that Dump, GetTotalSize
  // and the converting copy each have to bound their own descent.
  for (int i = 0; i < 1000; ++i) {
    BagPtr next = NewBag();
    level->PutBag(4, next);
    level = next;
  }
  std::ostringstream listing;
  top->Dump(listing, 0);
  const std::string lines = listing.str();
  // 1000 levels would list about 1000 lines; fewer than 200 shows that Dump stopped early, without
  // tying the test to its exact bound.
  EXPECT_LT(std::count(lines.begin(), lines.end(), '\n'), 200);
  EXPECT_GT(top->GetTotalSize(), 32u);
  BagPtr converted(new TestBag(*top, V2));
  EXPECT_EQ(converted->GetCount(), 1u);
}

// Bags built in the process may nest deeper than a text may: the writers
// stop where the readers do, leaving the deeper element out. (The wide form
// escapes each level again, so a deep chain is no case for it.)
TEST(CWireObject, WritesNoBagNestedDeeperThanTheReadersTake) {
  // Makes `depth` bags below the top one, each as property 4 of the one above, and puts the only
  // "x" into the innermost. Finding an "x" in the text therefore shows that the writer got all the
  // way down.
  const auto chain = [](int depth, TypeHolder::UrlVersion v) {
    BagPtr top = NewBag(v);
    BagPtr level = top;
    for (int i = 0; i < depth; ++i) {
      BagPtr next = NewBag(v);
      level->PutBag(4, next);
      level = next;
    }
    level->PutText(3, u"x");
    return top;
  };
  const auto braceDepth = [](const std::string& text) {
    int depth = 0, deepest = 0;
    // Keeps the highest running balance of open braces, which is the nesting the reader has to
    // follow.
    for (char c : text) deepest = std::max(deepest, depth += c == '{' ? 1 : c == '}' ? -1 : 0);
    return deepest;
  };
  const int limit = 64;  // the readers' bound
  for (auto v : {V2, V3}) {
    SCOPED_TRACE(v);
    // Exactly at the bound nothing may be lost: the text reaches the innermost value, reads back,
    // and is written again unchanged.
    const BagPtr atTheLimit = chain(limit, v);
    const std::string whole = Text(*atTheLimit);
    EXPECT_NE(whole.find('x'), std::string::npos);
    BagPtr read = NewBag(v);
    EXPECT_TRUE(read->Set(SAsciiString(whole)));
    EXPECT_EQ(Text(*read), whole);

    // One level too many tests the edge; 3000 levels test that the writer stops descending instead
    // of following the whole chain. In both cases the shortened text must still be one that the
    // reader accepts.
    for (int depth : {limit + 1, 3000}) {
      SCOPED_TRACE(depth);
      const BagPtr tooDeep = chain(depth, v);
      const std::string text = Text(*tooDeep);
      EXPECT_EQ(text.find('x'), std::string::npos);
      EXPECT_LE(braceDepth(text), limit);
      BagPtr back = NewBag(v);
      EXPECT_TRUE(back->Set(SAsciiString(text)));
      SWCharString nested;
      // The string conversion of the nested bag has to finish on such a chain as well and still
      // report success.
      EXPECT_EQ(tooDeep->GetPropString(4, nested), 1);
    }
  }
}

// Values sit at the edges of their kinds where a wrong width or sign would show: 65535 exceeds a
// signed 16-bit number, and -9000000000 needs 64 bits. The string holds the separators of all
// forms, a percent sign and characters outside ASCII, so each form must escape it. Each of the
// three forms is read into bags of all three versions.
TEST(CWireObject, RoundTripsEveryKindThroughEveryForm) {
  BagPtr source = NewBag();
  source->Put(1, int16_t{-12});
  source->Put(2, int32_t{-2147483647 - 1}, kReadOnly);
  source->Put(3, uint16_t{65535});
  source->Put(4, uint32_t{4294967295u}, kDirty);
  source->Put(5, 0.125f);
  source->Put(6, 2.5);
  source->Put(7, true);
  source->Put(8, int64_t{-9000000000});
  source->PutText(9, u"a b&c=d,{x}%\u00e9\u4e2d");
  source->PutText(10, u"");
  BagPtr inner = NewBag();
  inner->PutText(3, u"in");
  source->PutBag(11, inner);
  source->MarkPropDeleted(12);
  source->Put(0x02000003, 1);
  source->Put(Id(u"Some Dynamic Name"), 2);
  for (auto v : {V1, V2, V3}) {
    SCOPED_TRACE(v);
    // Copying with a version converts the holders, so the text below is written in form v from the
    // same source.
    BagPtr copy(new TestBag(*source, v));
    const SAsciiString text = copy->MakeURLA();
    for (auto readAs : {V1, V2, V3}) {
      SCOPED_TRACE(readAs);
      BagPtr back = ReadBag(text.c_str(), readAs);
      ASSERT_EQ(back->GetCount(), source->GetCount()) << text.str();
      CPropList ids;
      source->GetPropertyIds(ids);
      for (int32_t id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(back->Kind(id), source->Kind(id));
        EXPECT_EQ(back->Flags(id), source->Flags(id));
        // The nested bag is left out here and compared by its content below, as its text depends
        // on the form it was written in.
        if (id != 11) {
          EXPECT_EQ(back->Text(id), source->Text(id));
        }
      }
      auto nested = dynamic_cast<const WireObjectHolder&>(*back->Holder(11)).value();
      EXPECT_EQ(ReadBag(nested->MakeURLA().c_str())->Text(3), "in");
    }
  }
}

// Entries are kept sorted by id: a long peer text in descending order reads
// in one pass, and of two elements of one id the later one wins.
TEST(CWireObject, ReadsLongTextsOutOfIdOrder) {
  constexpr int32_t kElements = 50000;
  std::string text = "3";
  // Writes the id as base-64 digits, highest first: 50000 = 12 * 4096 + 13 * 64 + 16 gives "ABE".
  // The loop ends at 0, so there is no leading "0", which would mark a prefix.
  auto field = [](int32_t id) {
    const std::string_view alphabet = "0123456789?@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string digits;
    for (; id != 0; id >>= 6) digits.insert(digits.begin(), alphabet[id & 0x3F]);
    return digits;
  };
  // In descending order each element belongs in front of all those before it. Inserting them one
  // by one into a sorted array would move about 50000 * 50000 / 2 entries, so a reader that does
  // so makes this test very slow.
  for (int32_t id = kElements; id >= 1; --id) text += "&" + field(id) + "=" + std::to_string(id) + ",03";
  // Repeats the highest id, which was also the first one read, so the later value 7 must win over
  // an element from the far end of the text.
  text += "&" + field(kElements) + "=7,03";
  Dunlib400::CSmartRefCountPtr<CWireObject> bag(new CWireObject(SAsciiString(text)));
  ASSERT_EQ(bag->GetCount(), static_cast<unsigned>(kElements));
  int32_t value = 0;
  EXPECT_EQ(bag->GetPropLong(1, value), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(bag->GetPropLong(kElements, value), 1);
  EXPECT_EQ(value, 7);
  int32_t previous = 0;
  for (auto it = bag->GetPropertyIterator(); !it.IsEnd(); ++it) {
    // Strictly rising keys prove both the order and that the repeated id left a single entry.
    EXPECT_LT(previous, it.GetKey());
    previous = it.GetKey();
  }
}
