#include <dunlib/narrowstring.h>
#include <dunlib/swcharstring.h>
#include <dunlib/szepstring.h>
#include <gtest/gtest.h>

using namespace Dunlib400;

TEST(SWCharString, CopiesShareUntilWritten) {
  SWCharString a(u"InfoStore");
  SWCharString b = a;
  EXPECT_EQ(a.c_str(), b.c_str());
  b += u"Ex";
  EXPECT_EQ(a, SWCharString(u"InfoStore"));
  EXPECT_EQ(b, SWCharString(u"InfoStoreEx"));
  b += b;
  EXPECT_EQ(b, SWCharString(u"InfoStoreExInfoStoreEx"));
}

TEST(SWCharString, NarrowRoundTripAndFailures) {
  struct Case {
    const char* narrow;
    bool ok;
  };
  const Case cases[] = {
      {"plain ascii", true},       {"caf\xC3\xA9", true},      {"\xF0\x9F\x98\x80 emoji", true},
      {"\xC3", false},             {"\xC0\xAF", false},         {"\xED\xA0\x80", false},
      {"\xFF", false},             {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.narrow);
    SWCharString wide;
    ASSERT_EQ(wide.copyFrom(c.narrow), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(wide.isEmpty());
      continue;
    }
    SAnsiString back;
    ASSERT_TRUE(back.copyFrom(wide.view()));
    EXPECT_EQ(back, SAnsiString(c.narrow));
  }
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  SAnsiString narrow("old");
  EXPECT_FALSE(narrow.copyFrom(lone));
  EXPECT_TRUE(narrow.isEmpty());
  SAsciiString ascii;
  EXPECT_FALSE(ascii.copyFrom(u"caf\u00E9"));
  EXPECT_TRUE(ascii.copyFrom(u"cafe"));
}

TEST(SWCharStringCI, OrdersAndComparesWithoutCase) {
  EXPECT_EQ(SWCharString(u"InfoStore").compareNoCase(u"INFOSTORE"), 0);
  EXPECT_EQ(SWCharString(u"\u00C9T\u00C9").compareNoCase(u"\u00E9t\u00E9"), 0);
  EXPECT_EQ(SWCharString(u"\u0416").compareNoCase(u"\u0436"), 0);
  EXPECT_LT(SWCharString(u"abc").compareNoCase(u"ABD"), 0);
  EXPECT_GT(SWCharString(u"abcd").compareNoCase(u"ABC"), 0);
  EXPECT_TRUE(SWCharStringCI(u"Kind") == SWCharStringCI(u"KIND"));
  EXPECT_FALSE(SWCharStringCI(u"a") < SWCharStringCI(u"A"));
  EXPECT_EQ(SWCharString(u"mIxEd").toUpper(), SWCharString(u"MIXED"));
  EXPECT_EQ(SWCharString(u"  pad\t").trimmed(), SWCharString(u"pad"));
}

TEST(SZEPString, ConvertsToAndFromTheOrbWideForm) {
  const char16_t text[] = {u'a', 0xD83D, 0xDE00, u'\u00E9', 0};
  Dunlib400::SZEPString wire{SWCharString(text)};
  EXPECT_EQ(std::wstring(wire.wchar()), std::wstring(L"a\U0001F600\u00E9"));
  EXPECT_EQ(std::string(wire.narrow()), std::string("a\xF0\x9F\x98\x80\xC3\xA9"));
  EXPECT_EQ(Dunlib400::SZEPString::FromWire(wire.wchar()), SWCharString(text));

  const char16_t lone[] = {u'x', 0xDC00, 0};
  EXPECT_EQ(std::wstring(Dunlib400::SZEPString(std::u16string_view(lone)).wchar()), std::wstring(L"x\uFFFD"));
  const wchar_t bad[] = {L'y', static_cast<wchar_t>(0x110000), 0};
  EXPECT_EQ(Dunlib400::SZEPString::FromWire(bad), SWCharString(u"y\uFFFD"));
  EXPECT_EQ(Dunlib400::SZEPString::FromNarrowWire("caf\xE9"), SWCharString(u"caf\u00E9"));
}
