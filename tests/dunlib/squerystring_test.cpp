/*
 * Checks that wrapping puts a backslash before percent signs and backslashes and leaves letters,
 * digits, dots and slashes alone: 50%\off becomes 50\%\\off.
 */
#include <dunlib/squerystring.h>
#include <gtest/gtest.h>

using namespace Dunlib400;

TEST(SQueryString, EscapesWildCardsAndTheEscape) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"", u""},
      {u"APSClassFactory", u"APSClassFactory"},
      {u"%", u"\\%"},
      {u"50%\\off", u"50\\%\\\\off"},
      {u"a.b/c", u"a.b/c"},
  };
  for (const auto& [text, wrapped] : cases) {
    SCOPED_TRACE(testing::PrintToString(SWCharString(text).str()));
    EXPECT_EQ(SQueryString::WrapWildCardCharsFromString(text), SWCharString(wrapped));
  }
}
