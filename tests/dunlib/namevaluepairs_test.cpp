/*
 * Checks the percent encoding of UTF-16 text and its decoding. The text is turned into UTF-8 and
 * the bytes that are not plain are escaped; ExpectExactRoundTrip compares the three encoders with
 * each other and then decodes the result. Unpaired surrogates must survive the trip, so the byte
 * form goes beyond strict UTF-8 for them. The decoder refuses malformed input as a whole and
 * leaves an empty result.
 */
#include <dunlib/namevaluepairs.h>
#include <gtest/gtest.h>

#include <string>

using namespace Dunlib400;

namespace {

// The target starts with "head" so that the encoder has to append; the four characters are cut off
// again before comparing.
std::string Encode3(std::u16string_view text) {
  SAsciiString out("head");
  CNameValuePairs::URLStrEncodeAppend3(out, text);
  return out.str().substr(4);
}

// Every encoder writes the same 7-bit text free of separators, and the decoder
// gives the input back.
void ExpectExactRoundTrip(std::u16string_view text) {
  const std::string encoded = Encode3(text);
  SAsciiString named;
  CNameValuePairs::URLStrEncodeAppend(named, text);
  EXPECT_EQ(named.str(), encoded);
  const SWCharString wide = CNameValuePairs::URLStrEncode(text);
  // Widening each char by itself is exact here, since the encoded text must be 7-bit, which the
  // loop below checks.
  EXPECT_EQ(wide.view(), std::u16string(encoded.begin(), encoded.end()));
  for (char c : encoded) {
    // Where char is signed, a byte above 0x7F is negative and fails the first comparison; where it
    // is unsigned, it fails the second.
    ASSERT_TRUE(c > 0x20 && c < 0x7F) << "byte " << int(static_cast<unsigned char>(c));
    ASSERT_EQ(std::string_view("&=,{}").find(c), std::string_view::npos) << encoded;
  }
  // The old content shows that decoding replaces the target rather than adding to it.
  SWCharString back(u"stale");
  ASSERT_TRUE(CNameValuePairs::URLStrDecode(encoded, back)) << encoded;
  EXPECT_EQ(back.view(), text);
}

}  // namespace

TEST(CNameValuePairs, EncodesToKnownForms) {
  struct Case {
    std::u16string text;
    const char* encoded;
  };
  // U+00E9 becomes the bytes C3 A9, while the surrogate pair of U+1F600 is joined into one
  // four-byte sequence. The lone surrogate 0xD800 is written by the plain three-byte rule: its
  // bits 1101, 100000 and 000000 give ED, A0 and 80.
  const Case cases[] = {
      {u"", ""},
      {u"Title", "Title"},
      {u"SI_NAME", "SI_NAME"},
      {u"a b&c", "a%20b%26c"},
      {u"x=1,y", "x%3D1%2Cy"},
      {u"{}", "%7B%7D"},
      {u"100%", "100%25"},
      {u"1e+20", "1e%2B20"},
      {u"#59#", "%2359%23"},
      {std::u16string(1, u'\0'), "%00"},
      {u"caf\u00E9", "caf%C3%A9"},
      {u"\u65E5", "%E6%97%A5"},
      {u"\U0001F600", "%F0%9F%98%80"},
      {std::u16string(1, char16_t(0xD800)), "%ED%A0%80"},
      {u"-_.!~*'()", "-_.!~*'()"},
  };
  // Long texts go in chunks; a wide character after the first one still counts.
  const std::u16string longAscii(70, u'a');
  const std::string longEncoded(70, 'a');
  EXPECT_EQ(Encode3(longAscii + u" \u00E9"), longEncoded + "%20%C3%A9");
  EXPECT_EQ(Encode3(u" " + longAscii + longAscii), "%20" + longEncoded + longEncoded);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(Encode3(c.text), c.encoded);
    ExpectExactRoundTrip(c.text);
  }
}

TEST(CNameValuePairs, EveryTextRoundTripsExactly) {
  std::u16string allAscii;
  for (char16_t c = 0; c < 0x80; ++c) allAscii.push_back(c);
  // The length 10 keeps the text behind the embedded NUL, where a plain literal would stop after
  // three characters. In the last case the first high surrogate stays alone and the second one
  // pairs with the low one.
  const std::u16string cases[] = {
      allAscii,
      u"%41 is not an escape in the source",
      std::u16string(u"nul\0inside", 10),
      u"pair \U00010000 and \U0010FFFF",
      std::u16string{u'a', char16_t(0xDC00), u'b'},               // lone low
      std::u16string{char16_t(0xDBFF), u'x', char16_t(0xDC00)},   // high, other, low
      std::u16string{char16_t(0xDC00), char16_t(0xD800)},         // low before high
      std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)},
  };
  for (const std::u16string& text : cases) {
    SCOPED_TRACE(Encode3(text));
    ExpectExactRoundTrip(text);
  }
  // The counter is wider than 16 bits because a 16-bit one would wrap from 0xFFFF to 0 and the
  // loop would not end. The brackets on both sides keep a surrogate from finding a partner.
  for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string text{u'<', static_cast<char16_t>(unit), u'>'};
    SWCharString back;
    ASSERT_TRUE(CNameValuePairs::URLStrDecode(Encode3(text), back)) << unit;
    ASSERT_EQ(back.view(), text) << unit;
  }
}

TEST(CNameValuePairs, DecodeTakesLowerCaseHexAndPlainCharacters) {
  SWCharString text;
  ASSERT_TRUE(CNameValuePairs::URLStrDecode("caf%c3%a9", text));
  EXPECT_EQ(text, SWCharString(u"caf\u00E9"));
  // A plus sign stays a plus sign; it is not read as a space as in web form data.
  ASSERT_TRUE(CNameValuePairs::URLStrDecode("a+b c:d", text));
  EXPECT_EQ(text, SWCharString(u"a+b c:d"));
  ASSERT_TRUE(CNameValuePairs::URLStrDecode("", text));
  EXPECT_TRUE(text.isEmpty());
}

TEST(CNameValuePairs, DecodeRejectsMalformedEscapes) {
  // Besides broken hex digits, these hold UTF-8 sequences that are cut short, overlong (C0 AF), or
  // beyond U+10FFFF (F4 90 80 80 gives 0x110000). A surrogate pair written as two three-byte
  // sequences is refused too, because the encoder writes such a pair as four bytes.
  const char* const cases[] = {
      "%",       "%4",       "%G0",          "%4G",          "abc%",         "ab%2",  "%%41",
      "%C3",     "%C3%41",   "%FF",          "%80",          "%C0%AF",       "%E0%80%80",
      "%F4%90%80%80",        "%ED%A0%80%ED%B0%80",           "caf\xC3\xA9",  "%-1",   "% 1",
  };
  for (const char* encoded : cases) {
    SCOPED_TRACE(encoded);
    SWCharString text(u"stale");
    EXPECT_FALSE(CNameValuePairs::URLStrDecode(encoded, text));
    EXPECT_TRUE(text.isEmpty());
  }
}
