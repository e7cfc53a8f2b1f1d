/*
 * Fixes the rules for property references written between percent signs. IsPropFormat decides
 * whether a whole text is one reference and extracts its name, while ParsePropFormatStr cuts mixed
 * text into literals and references, which keep their percent signs.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/propformat.h>

#include <vector>

using namespace Dunlib400;
using namespace Zeplibhelper400;

TEST(IsPropFormat, NeedsAPercentAtBothEndsAndANameBetween) {
  struct Case {
    const char16_t* text;
    bool result;
    const char16_t* name;
  } cases[] = {
      {u"%%", false, u""}, {u"%a%", true, u"a"}, {u"%SI_NAME%", true, u"SI_NAME"},
      {u"a%b%", false, u""}, {u"%ab", false, u""}, {u"", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(SWCharString(c.text).str()));
    // Starts with old content to show that a rejected text empties the output name.
    SWCharString name = u"stale";
    EXPECT_EQ(IsPropFormat(c.text, name), c.result);
    EXPECT_EQ(name, SWCharString(c.name));
  }
}

TEST(ParsePropFormatStr, SplitsLiteralsAndNames) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> parts;
  } cases[] = {
      {u"", {}},
      {u"plain", {u"plain"}},
      {u"%N%", {u"%N%"}},
      {u"a%N%b%%", {u"a", u"%N%", u"b", u"%"}},
      {u"%A%%B%", {u"%A%", u"%B%"}},
      {u"100%% sure", {u"100", u"%", u" sure"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(SWCharString(c.text).str()));
    // The old element must vanish, even for empty input, where the count is 0. A doubled percent
    // sign becomes a one-character part, so a%N%b%% yields four.
    SIArray<SWCharString> parts{SWCharString(u"stale")};
    EXPECT_EQ(ParsePropFormatStr(c.text, parts), static_cast<int>(c.parts.size()));
    std::vector<std::u16string> got;
    for (const SWCharString& p : parts) got.push_back(p.str());
    EXPECT_EQ(got, c.parts);
  }
}
