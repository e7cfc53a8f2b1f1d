// The nested-bag holders: text kept until first use, built once, converted
// between versions.

#include <gtest/gtest.h>
#include <support/bagtest.h>

#include <thread>
#include <vector>

#include <dunlib/szepstring.h>

using namespace Zeplibhelper400;
using namespace bagtest;
using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;

namespace {

constexpr auto V1 = TypeHolder::URL_VERSION_1;
constexpr auto V2 = TypeHolder::URL_VERSION_2;
constexpr auto V3 = TypeHolder::URL_VERSION_3;

const testing::Environment* const kOrb = testing::AddGlobalTestEnvironment(new OrbEnvironment);

std::string Ascii(const WireObjectHolder& h) {
  SAsciiString text;
  h.ToString(text);
  return text.str();
}

}  // namespace

// Text in the holder's own version is stored unread; text in another version is parsed at once,
// because it could not be written out unchanged. Even "x", which is no bag text, gives a usable
// bag and not a null pointer. After value() the holder has a bag and no longer counts as text.
TEST(WireObjectHolder, KeepsItsOwnVersionAsTextUntilFirstUse) {
  struct Case {
    TypeHolder::UrlVersion version;
    const char* text;
    bool keptAsText;
  } const cases[] = {{V3, "3&3=abc,0P", true},
                     {V3, "2:SI_NAME=abc,0P", false},
                     {V3, "wireob01://SI_NAME=abc,0,27", false},
                     {V2, "2:SI_NAME=abc,0P", true},
                     {V2, "3&3=abc,0P", false},
                     {V1, "wireob01://SI_NAME=abc,0,27", true},
                     {V3, "3&4={3&3=abc,0P},2z", true},
                     {V3, "3&3=abc,0P}", false},  // would end a parent's value early
                     {V3, "3", true},
                     {V3, "x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TypeHolder::Ptr holder = TypeHolder::CreateTypeHolder(SAsciiString(c.text), c.version);
    auto& nested = dynamic_cast<WireObjectHolder&>(*holder);
    EXPECT_EQ(nested.getVersion(), c.version);
    EXPECT_EQ(nested.isString(), c.keptAsText);
    auto bag = nested.value();
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->GetUrlVersion(), c.version);
    EXPECT_FALSE(nested.isString());
  }
}

TEST(WireObjectHolder, WritesUnreadTextUnparsed) {
  WireObjectHolder holder(SAsciiString("3&3=abc,0P"));
  SAsciiString text;
  holder.EncodeAndAppendToString(text, 4);
  // The nested text stands in braces after its id; in 2z, the 2 carries the bag flag and z is kind
  // 63. The text is copied in as it is, and isString() shows that writing did not parse it.
  EXPECT_EQ(text.str(), "&4={3&3=abc,0P},2z");
  EXPECT_TRUE(holder.isString());

  // A default holder has empty text and still writes its braces, so the entry is not lost. Its bag
  // is empty and of version 3.
  WireObjectHolder empty;
  EXPECT_EQ(Ascii(empty), "");
  text.clear();
  empty.EncodeAndAppendToString(text, 4);
  EXPECT_EQ(text.str(), "&4={},2z");
  EXPECT_EQ(empty.value()->GetCount(), 0u);
  EXPECT_EQ(empty.value()->GetUrlVersion(), V3);

  // The version 2 holder writes the property name for id 4, SI_TABLE, where version 3 writes the
  // number.
  WireObjectHolderV2 named(SAsciiString("2:SI_NAME=abc,0P"));
  text.clear();
  named.EncodeAndAppendToString(text, 4);
  EXPECT_EQ(text.str(), "&SI_TABLE={2:SI_NAME=abc,0P},2z");
}

TEST(WireObjectHolder, ConvertsForTheAny) {
  BagPtr inner = NewBag();
  inner->Put(3, 5);
  WireObjectHolder holder(*inner);
  CORBA::Any any;
  ASSERT_TRUE(holder.ToAny(any, V2));
  // The wide pointer refers to memory of the Any, which the next ToAny replaces. Each text is
  // therefore compared before the next conversion.
  const CORBA::WChar* wide = nullptr;
  ASSERT_TRUE(any >>= wide);
  EXPECT_EQ(Dunlib400::SZEPString::FromWire(wide), SWCharString(u"2:SI_NAME=5,03"));
  ASSERT_TRUE(holder.ToAny(any, V3));
  ASSERT_TRUE(any >>= wide);
  EXPECT_EQ(Dunlib400::SZEPString::FromWire(wide), SWCharString(u"3&3=5,03"));
  // The conversion goes one way: the holder refuses even the text that ToAny has just put there.
  EXPECT_FALSE(holder.FromAny(any));
}

TEST(WireObjectHolder, TakesTextFromABstrVariantOnly) {
  WireObjectHolder holder;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 3;
  EXPECT_FALSE(holder.FromVariant(v));
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"3&3=abc,0P");
  EXPECT_TRUE(holder.FromVariant(v));
  // The variant's string is freed before the holder is read, which shows that the holder took a
  // copy of its own.
  VariantClear(&v);
  EXPECT_EQ(Ascii(holder), "3&3=abc,0P");
  ASSERT_TRUE(holder.ToVariant(v));
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(SWCharString(v.bstrVal), SWCharString(u"3&3=abc,0P"));
  // ToVariant hands over a newly owned BSTR, so the caller has to clear the variant.
  VariantClear(&v);
}

TEST(WireObjectHolder, ComparesByText) {
  WireObjectHolder unread(SAsciiString("3&3=abc,0P"));
  WireObjectHolder built(SAsciiString("3&3=abc,0P"));
  // One side is still text and the other a built bag. The bag is written out for the comparison,
  // and its text matches the received one.
  built.value();
  EXPECT_EQ(unread.compare(&built), 0);
  // The same bag in another spelling: unequal as received, equal once built.
  WireObjectHolder differentlyWritten(SAsciiString("3&3=abc,00P"));
  EXPECT_NE(unread.compare(&differentlyWritten), 0);
  differentlyWritten.value();
  EXPECT_EQ(unread.compare(&differentlyWritten), 0);
  WireObjectHolder other(SAsciiString("3&3=abd,0P"));
  EXPECT_NE(unread.compare(&other), 0);
}

TEST(WireObjectHolder, CopiesAcrossVersions) {
  WireObjectHolder unread(SAsciiString("3&3=abc,0P"));
  TypeHolder::Ptr v2 = TypeHolder::CreateTypeHolder(unread, V2);
  auto& named = dynamic_cast<WireObjectHolderV2&>(*v2);
  // Version 2 cannot use the stored version 3 text, so this copy is built at once and id 3 comes
  // out as SI_NAME.
  EXPECT_FALSE(named.isString());
  EXPECT_EQ(Ascii(named), "2:SI_NAME=abc,0P");
  // Version 0 as the target gives a version 3 holder here, as the text on the next line shows.
  TypeHolder::Ptr back = TypeHolder::CreateTypeHolder(named, TypeHolder::URL_VERSION_0);
  EXPECT_EQ(Ascii(dynamic_cast<WireObjectHolder&>(*back)), "3&3=abc,0P");
  TypeHolder::Ptr same = TypeHolder::CreateTypeHolder(unread, V3);
  EXPECT_TRUE(dynamic_cast<WireObjectHolder&>(*same).isString());
  // The flag comes without the kind bits: 0x08000000, where the kind 63 would add 0x3F.
  EXPECT_EQ(same->getFlag(false), 0x08000000u);
}

TEST(WireObjectHolder, BuildsOnceForConcurrentReaders) {
  // The bag is built on first use only, so a holder can show the race once. Each round makes a new
  // one.
  for (int round = 0; round < 20; ++round) {
    WireObjectHolder holder(SAsciiString("3&3=abc,0P&4={3&1=1,03},2z"));
    const WireObjectHolder& shared = holder;
    // Each thread writes a slot of its own and the slots are read after the joins, so the vector
    // needs no lock.
    std::vector<const CWireObject*> seen(4);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < seen.size(); ++i)
      readers.emplace_back([&, i] { seen[i] = shared.value().get(); });
    for (auto& reader : readers) reader.join();
    // Equal pointers mean that all readers got one bag; two builds would show as different
    // addresses.
    for (const CWireObject* bag : seen) EXPECT_EQ(bag, shared.value().get());
    EXPECT_EQ(shared.value()->GetCount(), 2u);
  }
}
