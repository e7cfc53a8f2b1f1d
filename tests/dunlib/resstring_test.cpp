/*
 * Checks that numbered placeholders in a message text are replaced by the parameters added in
 * order, the first one being %1. Filling is a single pass, so inserted text is never searched for
 * placeholders again.
 */
#include <dunlib/resstring.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Dunlib400;

TEST(SResString, SubstitutesNumberedPlaceholders) {
  const std::vector<std::u16string> ten = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"};
  struct Case {
    const char16_t* text;
    size_t params;  // the first n of `ten`
    const char16_t* expected;
  };
  // A number takes at most two digits: "%100" is %10 followed by "0", which gives "j0". With one
  // parameter "%10" stays whole and does not become %1 and "0".
  const Case cases[] = {
      {u"%1 and %2", 2, u"a and b"},
      {u"%2 before %1", 2, u"b before a"},
      {u"%1%1 again %1", 1, u"aa again a"},
      {u"missing %3 stays", 2, u"missing %3 stays"},
      {u"no parameters %1", 0, u"no parameters %1"},
      {u"tenth %10, first %1", 10, u"tenth j, first a"},
      {u"%10 is read as ten", 1, u"%10 is read as ten"},
      {u"%100", 10, u"j0"},
      {u"%0 and %x and 100% and %", 3, u"%0 and %x and 100% and %"},
      {u"", 3, u""},
  };
  for (const Case& c : cases) {
    // Narrowing character by character is enough for the trace, since these texts are all ASCII.
    SCOPED_TRACE(std::string(c.expected, c.expected + std::char_traits<char16_t>::length(c.expected)));
    SResString text{SWCharString(c.text)};
    for (size_t i = 0; i < c.params; ++i) text.AddParam(ten[i]);
    EXPECT_EQ(text.GetString(), SWCharString(c.expected));
  }
}

TEST(SResString, ParametersAreInsertedVerbatimAndMayBeMessages) {
  SResString inner(SWCharString(u"host %1"));
  inner.AddParam(u"%2");  // a placeholder inside a parameter is not replaced
  SResString outer(SWCharString(u"cannot reach %1 (%2)"));
  outer.AddParam(inner).AddParam(u"port 13000");
  // The inner message is filled to "host %2" first. Scanning the result again would wrongly turn
  // that %2 into "port 13000".
  EXPECT_EQ(outer.GetString(), SWCharString(u"cannot reach host %2 (port 13000)"));
  EXPECT_EQ(outer.ParamCount(), 2u);

  // With another marker character, "%1" is plain text.
  SResString dollar(SWCharString(u"$1 costs %1"), u'$');
  dollar.AddParam(u"x");
  EXPECT_EQ(dollar.GetString(), SWCharString(u"x costs %1"));
}
