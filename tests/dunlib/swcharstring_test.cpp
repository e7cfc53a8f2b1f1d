/*
 * Checks the wide string class, its conversions to and from narrow text, and the form in which
 * texts cross the ORB. Strict conversions refuse malformed text and leave the target empty.
 * SZEPString instead puts U+FFFD in place of each malformed unit, both when sending and when
 * receiving, so a text keeps its length in units.
 */
#include <dunlib/narrowstring.h>
#include <dunlib/swcharstring.h>
#include <dunlib/szepstring.h>
#include <gtest/gtest.h>

#include "support/widetext.h"

using namespace Dunlib400;

TEST(SWCharString, CopiesShareUntilWritten) {
  SWCharString a(u"InfoStore");
  SWCharString b = a;
  // Equal pointers show that the copy shares one buffer; the append that follows must give b its
  // own before writing.
  EXPECT_EQ(a.c_str(), b.c_str());
  b += u"Ex";
  EXPECT_EQ(a, SWCharString(u"InfoStore"));
  EXPECT_EQ(b, SWCharString(u"InfoStoreEx"));
  // Source and target are the same string, so growing the buffer must not lose the text being
  // appended.
  b += b;
  EXPECT_EQ(b, SWCharString(u"InfoStoreExInfoStoreEx"));
}

TEST(SWCharString, NarrowRoundTripAndFailures) {
  struct Case {
    const char* narrow;
    bool ok;
  };
  // The refused inputs are a cut-off sequence, an overlong form of the slash, a surrogate encoded
  // as UTF-8, and a byte that never occurs in UTF-8.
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
  // A failed conversion clears the old content, so no stale or half-converted text remains.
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
  // Texts that differ only in case are equivalent, so neither sorts before the other and an
  // ordered container treats them as one key.
  EXPECT_FALSE(SWCharStringCI(u"a") < SWCharStringCI(u"A"));
  EXPECT_EQ(SWCharString(u"mIxEd").toUpper(), SWCharString(u"MIXED"));
  EXPECT_EQ(SWCharString(u"  pad\t").trimmed(), SWCharString(u"pad"));
}

TEST(SZEPString, CrossesToTheOrbWideFormUnitForUnit) {
  // The ORB's CORBA::WChar is one UTF-16 code unit: a pair crosses as two units.
  const char16_t text[] = {u'a', 0xD834, 0xDD1E, u'\u00C4', 0};
  Dunlib400::SZEPString wire{SWCharString(text)};
  const wchar_t units[] = {L'a', 0xD834, 0xDD1E, 0xC4, 0};
  EXPECT_EQ(std::wstring(wire.wchar()), std::wstring(units));
  // The narrow form is UTF-8, so the surrogate pair joins into one four-byte sequence and is not
  // written as two halves.
  EXPECT_EQ(std::string(wire.narrow()), std::string("a\xF0\x9D\x84\x9E\xC3\x84"));
  EXPECT_EQ(Dunlib400::SZEPString::FromWire(wire.wchar()), SWCharString(text));
}

// One malformed unit at each place of texts of 1 to 12 units, both ways,
// against the rule applied to each unit.
TEST(SZEPString, FindsAMalformedUnitAtAnyPlaceOfALongerText) {
  // Four lone surrogates and two values above U+FFFF. The neighbours are plain letters, so a
  // surrogate never finds a partner.
  const char32_t malformed[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x1D11E, 0xFFFFFFFF};
  for (std::size_t length = 1; length <= 12; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (char32_t bad : malformed) {
        SCOPED_TRACE(testing::Message() << length << " " << at << " " << static_cast<uint32_t>(bad));
        std::wstring peer(length, L'a');
        peer[at] = static_cast<wchar_t>(bad);
        std::u16string expected(length, u'a');
        expected[at] = 0xFFFD;
        EXPECT_EQ(Dunlib400::SZEPString::FromWire(std::wstring_view(peer)), SWCharString(expected));
        // A value above 0xFFFF doesn't fit a char16_t: 0x1D11E would be cut to 0xD11E, an ordinary
        // character. It can therefore be tested only in the receiving direction.
        if (bad > 0xFFFF) continue;
        std::u16string text(length, u'a');
        text[at] = static_cast<char16_t>(bad);
        const Dunlib400::SZEPString wire{SWCharString(text)};
        EXPECT_EQ(std::wstring(wire.wchar()), std::wstring(expected.begin(), expected.end()));
      }
    }
  }
}

TEST(SZEPString, ReplacesOnlyMalformedUnits) {
  struct Case {
    std::u16string text;
    std::u16string wire;
  };
  // In the third case the first 0xD800 is followed by another high surrogate and is replaced,
  // while the second forms a valid pair with 0xDC00 and stays.
  const Case cases[] = {
      {{u'x', 0xDC00}, u"x\uFFFD"},
      {{0xD800, u'y'}, u"\uFFFDy"},
      {{0xD800, 0xD800, 0xDC00}, {0xFFFD, 0xD800, 0xDC00}},
      {{0xDBFF}, u"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ZepTest::Narrow(SWCharString(c.wire)));
    Dunlib400::SZEPString wire{SWCharString(c.text)};
    const std::wstring expected(c.wire.begin(), c.wire.end());
    EXPECT_EQ(std::wstring(wire.wchar()), expected);
    // Text that has been repaired once passes through unchanged, as U+FFFD is itself a valid unit.
    EXPECT_EQ(Dunlib400::SZEPString::FromWire(std::wstring_view(expected)), SWCharString(c.wire));
    const std::wstring fromPeer(c.text.begin(), c.text.end());
    EXPECT_EQ(Dunlib400::SZEPString::FromWire(std::wstring_view(fromPeer)), SWCharString(c.wire));
  }
  // Above U+FFFF a wchar_t is no UTF-16 unit; the ORB never hands one over.
  const wchar_t wide[] = {L'y', static_cast<wchar_t>(0x1D11E), static_cast<wchar_t>(-1), 0};
  EXPECT_EQ(Dunlib400::SZEPString::FromWire(wide), SWCharString(u"y\uFFFD\uFFFD"));
  // A lone 0xE9 isn't valid UTF-8, yet it is read as the character with that number rather than
  // replaced.
  EXPECT_EQ(Dunlib400::SZEPString::FromNarrowWire("caf\xE9"), SWCharString(u"caf\u00E9"));
}
