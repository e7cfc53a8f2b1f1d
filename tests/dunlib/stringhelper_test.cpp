/*
 * Checks replacing, splitting and bounded copying of strings. Replacing works in place and returns
 * the number of replacements, splitting returns the pieces around a separator, and copying returns
 * the characters written without the terminator.
 */
#include <dunlib/stringhelper.h>
#include <gtest/gtest.h>

using namespace Dunlib400;

TEST(SStringHelper, ReplacesEveryOccurrenceOnce) {
  struct Case {
    const char16_t* text;
    const char16_t* search;
    const char16_t* replacement;
    const char16_t* result;
    size_t count;
  };
  // The scan goes left to right without overlaps, so "aaa" holds "aa" once. Inserted text isn't
  // searched again, or replacing "a" by "aa" would never end. An empty search text matches
  // nothing.
  const Case cases[] = {
      {u"C:/dir/a C:/dir/b", u"C:/dir", u"%ROOT%", u"%ROOT%/a %ROOT%/b", 2},
      {u"aaa", u"aa", u"b", u"ba", 1},
      {u"aXa", u"a", u"aa", u"aaXaa", 2},
      {u"abc", u"", u"x", u"abc", 0},
      {u"abc", u"z", u"x", u"abc", 0},
      {u"abc", u"abc", u"", u"", 1},
      {u"", u"a", u"b", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SWCharString(c.text).size());
    SWCharString text(c.text);
    EXPECT_EQ(SStringHelper::replaceSubString(text, c.search, c.replacement), c.count);
    EXPECT_EQ(text, SWCharString(c.result));
  }
  SWCharString self(u"abab");
  SWCharString keep = self;
  // Search text "ab" and replacement "ba" are views into the string being changed, so they must
  // stay readable until the work is done. The copy in keep shares the text and must not change.
  EXPECT_EQ(SStringHelper::replaceSubString(self, self.view().substr(0, 2), self.view().substr(1, 2)), 2u);
  EXPECT_EQ(self, SWCharString(u"baba"));
  EXPECT_EQ(keep, SWCharString(u"abab"));

  SAnsiString narrow("100%");
  EXPECT_EQ(SStringHelper::replaceSubString(narrow, "%", "%%"), 1u);
  EXPECT_EQ(narrow, "100%%");
}

TEST(SplitString, KeepsEveryPiece) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> pieces;
  };
  // n separators give n + 1 pieces, empty ones included, so "%" gives two and an empty text gives
  // one.
  const Case cases[] = {
      {u"", {u""}},
      {u"abc", {u"abc"}},
      {u"%", {u"", u""}},
      {u"%SI_NAME%.rpt", {u"", u"SI_NAME", u".rpt"}},
      {u"a%%b", {u"a", u"", u"b"}},
      {u"x%", {u"x", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SWCharString(c.text).size());
    SIArray<SWCharString> pieces = SplitString(c.text, u'%');
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].view(), c.pieces[i]);
  }
}

TEST(CopyStringN, CopiesWithinCapacityAndTerminates) {
  char narrow[4] = {'x', 'x', 'x', 'x'};
  // The capacity includes the terminator: four chars hold three letters and the zero.
  EXPECT_EQ(CopyStringN(narrow, "abcdef", sizeof narrow), 3u);
  EXPECT_STREQ(narrow, "abc");
  EXPECT_EQ(CopyStringN(narrow, "ab", sizeof narrow), 2u);
  EXPECT_STREQ(narrow, "ab");
  EXPECT_EQ(CopyStringN(narrow, nullptr, sizeof narrow), 0u);
  EXPECT_STREQ(narrow, "");
  narrow[0] = 'x';
  // With capacity 0 there is no room even for the terminator, so the buffer must stay untouched;
  // with 1 it gets the terminator alone.
  EXPECT_EQ(CopyStringN(narrow, "abc", 0), 0u);
  EXPECT_EQ(narrow[0], 'x');
  EXPECT_EQ(CopyStringN(narrow, "abc", 1), 0u);
  EXPECT_EQ(narrow[0], '\0');

  char16_t wide[3];
  EXPECT_EQ(CopyStringN(wide, u"\u00E9t\u00E9", 3), 2u);
  EXPECT_EQ(std::u16string(wide), u"\u00E9t");
}
