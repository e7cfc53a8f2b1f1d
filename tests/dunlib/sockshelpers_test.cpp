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
  EXPECT_EQ(SocksHelpers::UnquoteForRegistry(u"50%-%z1%4"), SWCharString(u"50%-%z1%4"));
}
