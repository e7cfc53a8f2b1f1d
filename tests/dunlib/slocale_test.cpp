/*
 * Checks that numeric locale ids become lower-case language and country tags, falling back to the
 * bare language or an empty text.
 */
#include <gtest/gtest.h>

#include <dunlib/slocale.h>

using Dunlib400::SLocale;

TEST(SLocale, LcidToRfc1766) {
  EXPECT_EQ(SLocale::LcidToRfc1766(0x0409, 0), u"en-us");
  EXPECT_EQ(SLocale::LcidToRfc1766(0x0804, 0), u"zh-cn");
  EXPECT_EQ(SLocale::LcidToRfc1766(0x0C07, 0), u"de-at");
  EXPECT_EQ(SLocale::LcidToRfc1766(0x5007, 0), u"de");  // unknown country
  EXPECT_EQ(SLocale::LcidToRfc1766(0x007F, 0), u"");     // unknown language
}
