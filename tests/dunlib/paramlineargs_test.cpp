/*
 * Checks how command line options are split into words and looked up by name. Both constructors,
 * from one text and from argv, feed the same Lookup, which returns whether the option was given
 * and writes its value only then.
 */
#include <dunlib/paramlineargs.h>
#include <gtest/gtest.h>

using namespace Dunlib400;

TEST(CParamLineArgs, LooksUpOptionsOfACommandLineText) {
  // An option takes its value after an equals sign or from the next word, unless that word starts
  // with a dash, as after -verbose. Quotes keep blanks inside one word, and a backslash before a
  // quote makes it part of the value.
  CParamLineArgs args(
      u"prog.exe -protocol Mixed -ssl_certdir=/etc/certs --ipv4_server false -verbose "
      u"-ssl_mykey_passphrase= \"-ssl_mykey=my key.pem\" -ssl_trustedcertificate=\"a b;c\" -quote=\\\"x\\\" -last");
  // Names match without case and with or without a dash, but only as a whole: "ssl" is the start
  // of several options and is still not found.
  const struct {
    const char16_t* option;
    bool found;
    const char16_t* value;
  } cases[] = {
      {u"protocol", true, u"Mixed"},     {u"PROTOCOL", true, u"Mixed"},           {u"-protocol", true, u"Mixed"},
      {u"ssl_certdir", true, u"/etc/certs"}, {u"ipv4_server", true, u"false"},     {u"verbose", true, u""},
      {u"ssl_mykey_passphrase", true, u""}, {u"ssl_mykey", true, u"my key.pem"},
      {u"ssl_trustedcertificate", true, u"a b;c"}, {u"quote", true, u"\"x\""},   {u"last", true, u""},
      {u"ipv6_server", false, u"unchanged"}, {u"prog.exe", false, u"unchanged"}, {u"", false, u"unchanged"},
      {u"ssl", false, u"unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << SWCharString(c.option).length() << " chars");
    SWCharString value(u"unchanged");
    EXPECT_EQ(args.Lookup(c.option, value), c.found);
    EXPECT_EQ(value, SWCharString(c.value));
  }
  // The text form has no program name, so prog.exe counts as an ordinary word.
  EXPECT_TRUE(args.getProgramName().empty());
}

TEST(CParamLineArgs, LastRepeatWinsAndArgvIsDecoded) {
  SWCharString value;
  // The two spellings and the two ways of giving a value count as the same option.
  EXPECT_TRUE(CParamLineArgs(u"-protocol ssl -Protocol=mixed").Lookup(u"protocol", value));
  EXPECT_EQ(value, SWCharString(u"mixed"));

  // The count of 4 leaves out the closing null. The first entry becomes the program name, which
  // leaves three words, and the byte FF, invalid in UTF-8, turns into U+FFFD.
  const char* argv[] = {"/usr/bin/server", "-ssl_certdir", "/certs \xC3\xA9", "-name=bad\xFF", nullptr};
  CParamLineArgs args(4, argv);
  EXPECT_EQ(args.getProgramName(), SWCharString(u"/usr/bin/server"));
  ASSERT_EQ(args.getWords().size(), 3u);
  ASSERT_TRUE(args.Lookup(u"ssl_certdir", value));
  EXPECT_EQ(value, SWCharString(u"/certs \u00E9"));
  ASSERT_TRUE(args.Lookup(u"name", value));
  EXPECT_EQ(value, SWCharString(u"bad\uFFFD"));
  EXPECT_FALSE(CParamLineArgs().Lookup(u"protocol", value));
}
