/*
 * Checks the conversion of numbers to text and back, where a finite value must return with
 * identical bits in both narrow and wide text. FromNumber picks the shortest digits that still
 * identify the value, and ExpectRoundTrip feeds them to NeutralStringToReal. Fixed cases cover the
 * limits of each type, and random bit patterns cover the range between. Refused text leaves the
 * caller's variable unchanged.
 */
#include <dunlib/neutralstring.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace Dunlib400;

namespace {

template <class T>
bool SameBits(T a, T b) {
  // Comparing bytes tells -0.0 from 0.0, which the == operator treats as equal.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// The text reads back bit for bit in both widths and has no separator of the bag texts.
template <class T>
void ExpectRoundTrip(T value, const SAsciiString& text) {
  SCOPED_TRACE(text.str());
  EXPECT_EQ(text.view().find_first_of("&=,{} %"), std::string_view::npos);
  T narrow = 0;
  T wide = 0;
  ASSERT_TRUE(NeutralStringToReal(text.view(), narrow));
  ASSERT_TRUE(NeutralStringToReal(Widen(text.view()), wide));
  // NaN has many bit patterns and is unequal to itself, so any NaN read back is accepted.
  if (std::isnan(value)) {
    EXPECT_TRUE(std::isnan(narrow) && std::isnan(wide));
  } else {
    EXPECT_TRUE(SameBits(narrow, value));
    EXPECT_TRUE(SameBits(wide, value));
  }
}

}  // namespace

TEST(NeutralString, DoublesRoundTripInShortestForm) {
  using L = std::numeric_limits<double>;
  struct Case {
    double value;
    const char* text;
  };
  // The literal 9007199254740993 is 2^53 + 1, which a double cannot hold; it is rounded to the
  // even neighbour ending in 992 before the call. For the smallest denormal the single digit 5 is
  // enough to identify the value.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {100.0, "100"},
      {1e20, "1e+20"},
      {-1.5e-300, "-1.5e-300"},
      {L::denorm_min(), "5e-324"},
      {-L::denorm_min(), "-5e-324"},
      {L::min(), "2.2250738585072014e-308"},
      {L::max(), "1.7976931348623157e+308"},
      {9007199254740993.0, "9007199254740992"},
      {L::infinity(), "inf"},
      {-L::infinity(), "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NeutralString::FromNumber(c.value).str(), c.text);
    ExpectRoundTrip(c.value, NeutralString::FromNumber(c.value));
  }
  ExpectRoundTrip(L::quiet_NaN(), NeutralString::FromNumber(L::quiet_NaN()));

  // The fixed seed makes a failure repeatable. Random bits, unlike random numbers from a range,
  // spread over all exponents, including denormals.
  std::mt19937_64 bits(20240601);
  for (int i = 0; i < 20000; ++i) {
    uint64_t pattern = bits();
    double value;
    std::memcpy(&value, &pattern, sizeof value);
    if (std::isnan(value)) continue;
    ExpectRoundTrip(value, NeutralString::FromNumber(value));
  }
}

TEST(NeutralString, FloatsAndIntegers) {
  using L = std::numeric_limits<float>;
  const float floats[] = {0.1f, -0.0f, 3.14159274f, L::denorm_min(), L::min(), L::max(), 16777217.0f};
  // The limit of 15 digits is more than a float needs and must not bring out its binary error:
  // 0.1f has to give "0.1" and not 0.100000001490116.
  for (float value : floats) ExpectRoundTrip(value, NeutralString::FromNumber(value, 15));
  EXPECT_EQ(NeutralString::FromNumber(0.1f, 15).str(), "0.1");
  EXPECT_EQ(NeutralString::FromNumber(L::denorm_min(), 15).str(), "1e-45");
  // A small limit does shorten the text. It counts significant digits, so 3 gives one digit before
  // the point and two after it.
  EXPECT_EQ(NeutralString::FromNumber(3.14159274f, 3).str(), "3.14");

  // The magnitude of this minimum is one more than the int64_t maximum, so negating it first would
  // overflow.
  EXPECT_EQ(NeutralString::FromNumber(std::numeric_limits<int64_t>::min()).str(), "-9223372036854775808");
  EXPECT_EQ(NeutralString::FromNumber(int64_t(100)).str(), "100");
}

TEST(NeutralString, ReadsEmptyAsZeroAndRefusesOtherTexts) {
  double value = 7;
  ASSERT_TRUE(NeutralStringToReal("", value));
  EXPECT_EQ(value, 0.0);
  // Before each text the value is set to 7, so a refusal that still wrote a result, such as the 1
  // of "1,5" or the 0 of "0x10", would show.
  for (const char* bad : {"x", "1,5", "1.5.", " 1", "1e999", "--1", "0x10"}) {
    SCOPED_TRACE(bad);
    value = 7;
    EXPECT_FALSE(NeutralStringToReal(bad, value));
    EXPECT_FALSE(NeutralStringToReal(Widen(bad), value));
    EXPECT_EQ(value, 7);
  }
  // A number of 2000 digits is far beyond the largest double, about 1.8e308.
  EXPECT_FALSE(NeutralStringToReal(std::u16string(2000, u'1'), value));
  float single = 7;
  // The range is that of the target type: 1e39 fits a double but exceeds the largest float, about
  // 3.4e38.
  EXPECT_FALSE(NeutralStringToReal("1e39", single));
  EXPECT_EQ(single, 7);
}
