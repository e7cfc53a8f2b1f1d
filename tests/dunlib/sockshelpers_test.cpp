/*
 * Checks that the registry quoting and the name-server URI helpers can each be undone, by running
 * fixed texts forward and back.
 */
#include <dunlib/sockshelpers.h>
#include <gtest/gtest.h>

using namespace Dunlib400;

TEST(SocksHelpers, QuotingIsUndoneAlsoAfterLowerCasing) {
  for (const char16_t* item : {u"", u"plain.host:6400", u"a;b", u"100%", u"%3B", u"[::1]:80;%"}) {
    SCOPED_TRACE(testing::PrintToString(SWCharString(item).str()));
    const SWCharString quoted = SocksHelpers::QuoteForRegistry(item);
    EXPECT_EQ(quoted.find(u';'), SWCharString::npos);
    EXPECT_EQ(SocksHelpers::UnquoteForRegistry(quoted), SWCharString(item));
    EXPECT_EQ(SocksHelpers::UnquoteForRegistry(SocksHelpers::CMSListToLower(quoted)), SWCharString(item).toLower());
  }
  // A percent sign without two hex digits after it is no escape and stays: "%-", "%z1" and the
  // final "%4" come back unchanged.
  EXPECT_EQ(SocksHelpers::UnquoteForRegistry(u"50%-%z1%4"), SWCharString(u"50%-%z1%4"));
}

TEST(SocksHelpers, MakeURIIsUndoneBySplitURI) {
  struct Case {
    const char16_t* route;
    const char16_t* address;
    const char16_t* uri;
  };
  // An empty route drops the bar, an empty address keeps it. Percent signs are escaped too, so a
  // literal "%7C" becomes "%257C" and isn't read back as a bar.
  const Case cases[] = {
      {u"", u"", u""},
      {u"", u"ns.example.com:2809", u"ns.example.com:2809"},
      {u"socks://gw:1080", u"ns:2809", u"socks://gw:1080|ns:2809"},
      {u"socks://gw:1080", u"", u"socks://gw:1080|"},
      {u"a|b", u"100%|x", u"a%7Cb|100%25%7Cx"},
      {u"", u"%7C", u"%257C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(SWCharString(c.uri).str()));
    const SWCharString uri = SocksHelpers::MakeURI(c.route, c.address);
    EXPECT_EQ(uri, SWCharString(c.uri));
    // The stale texts show that SplitURI overwrites both outputs, even with an empty part.
    SWCharString route(u"stale"), address(u"stale");
    SocksHelpers::SplitURI(uri, route, address);
    EXPECT_EQ(route, SWCharString(c.route));
    EXPECT_EQ(address, SWCharString(c.address));
  }
}
