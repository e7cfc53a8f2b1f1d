/*
 * Checks that a URI is built only from parts that can be read back unchanged.
 */
#include <dunlib/siuri.h>
#include <gtest/gtest.h>

using namespace Dunlib400;

TEST(SIUri, ValueIsTheTextAfterTheLastEquals) {
  const SWCharString uri = SIUri(u"cms.example.com:6400", u"SI_SESSIONID", u"4711-ab").makeURI();
  EXPECT_EQ(uri, SWCharString(u"yorv:iiop://cms.example.com:6400;SI_SESSIONID=4711-ab"));
  EXPECT_EQ(uri.substr(uri.rfind(u'=') + 1), SWCharString(u"4711-ab"));
  // An empty CMS name or value is allowed; only the property name must not be empty.
  EXPECT_EQ(SIUri(u"", u"SI_SESSIONID", u"").makeURI(), SWCharString(u"yorv:iiop://;SI_SESSIONID="));
}

TEST(SIUri, RefusesPartsThatWouldBeReadBackWrong) {
  // Reading after the last "=" would give "b" instead of "a=b".
  EXPECT_TRUE(SIUri(u"cms", u"SI_SESSIONID", u"a=b").makeURI().isEmpty());
  EXPECT_TRUE(SIUri(u"cms;x", u"SI_SESSIONID", u"1").makeURI().isEmpty());
  EXPECT_TRUE(SIUri(u"cms", u"SI=SESSIONID", u"1").makeURI().isEmpty());
  EXPECT_TRUE(SIUri(u"cms", u"", u"1").makeURI().isEmpty());
}
