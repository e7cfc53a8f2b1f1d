/*
 * Checks text conversion between UTF-8 and UTF-16 both ways: one malformed unit turns the whole
 * result into a single question mark, while a null pointer gives empty text.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/textconversion.h>

using namespace Zeplibhelper400;
using Dunlib400::SAnsiString;
using Dunlib400::SWCharString;

TEST(ToWideString, ConvertsOrGivesQuestionMark) {
  struct Case {
    const char* narrow;
    const char16_t* wide;
  };
  const Case cases[] = {
      {"InfoStore 13000 ~!", u"InfoStore 13000 ~!"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00E9 \U0001F600"},
      {"", u""},
      {nullptr, u""},
      {"bad \xFF tail", u"?"},
      {"cut \xC3", u"?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.narrow ? c.narrow : "(null)");
    EXPECT_EQ(ToWideString(c.narrow), SWCharString(c.wide));
    // Starts with old text, so the two-argument form must replace the target even when the input
    // is empty or null.
    SWCharString into(u"old");
    ToWideString(c.narrow, into);
    EXPECT_EQ(into, SWCharString(c.wide));
  }
}

TEST(ToAnsiString, ConvertsOrGivesQuestionMark) {
  EXPECT_EQ(ToAnsiString(u"plain ascii"), SAnsiString("plain ascii"));
  EXPECT_EQ(ToAnsiString(u"caf\u00E9"), SAnsiString("caf\xC3\xA9"));
  EXPECT_EQ(ToAnsiString(static_cast<const char16_t*>(nullptr)), SAnsiString(""));
  // 0xD800 opens a surrogate pair and needs 0xDC00 to 0xDFFF next; 'b' is neither, so the valid
  // letters are lost too.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(ToAnsiString(lone), SAnsiString("?"));
  const char16_t lowFirst[] = {0xDC00, 0xD800, 0};
  EXPECT_EQ(ToAnsiString(lowFirst), SAnsiString("?"));

  const unsigned short shorts[] = {'O', 'K', 0xE9, 0};
  EXPECT_EQ(ToAnsiString(shorts), SAnsiString("OK\xC3\xA9"));
  const unsigned short loneShort[] = {0xDFFF, 0};
  EXPECT_EQ(ToAnsiString(loneShort), SAnsiString("?"));
  EXPECT_EQ(ToAnsiString(static_cast<const unsigned short*>(nullptr)), SAnsiString(""));
}

TEST(ToAnsiString, AsciiRoundTrip) {
  std::string ascii;
  // Runs from 1 to 0x7E; a zero would end the C string early.
  for (char c = 1; c < 0x7F; ++c) ascii.push_back(c);
  SWCharString wide = ToWideString(ascii.c_str());
  ASSERT_EQ(wide.length(), ascii.size());
  EXPECT_EQ(ToAnsiString(wide.c_str()).str(), ascii);
}
