/*
 * Checks the conversions between numbers and text in their wide and narrow forms. Most reading
 * cases go through ReadBoth, which runs both widths on one text and compares the outcomes.
 * FromString takes a whole text or refuses it and leaves the target alone, while
 * StringConvToInteger adds an upper limit and reads an empty text as zero.
 */
#include <dunlib/stringconv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Dunlib400;

namespace {

// Widens char by char, which gives the right text only for ASCII.
std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// FromString in both widths; both must agree.
template <class T>
bool ReadBoth(std::string_view text, T& value) {
  // The wide read works on a copy, so after a refusal the caller can still check that value kept
  // its old content.
  T wide = value;
  const bool okWide = SWCharStringConv::FromString(Widen(text), wide);
  const bool ok = SAnsiStringConv::FromString(text, value);
  EXPECT_EQ(okWide, ok) << text;
  if (ok) {
    // Comparing bytes rather than values lets two equal NaNs match and tells -0.0 from 0.0, which
    // == would not.
    EXPECT_EQ(std::memcmp(&wide, &value, sizeof value), 0) << text;
  }
  return ok;
}

template <class T>
void ExpectIntegerCases(std::initializer_list<std::pair<const char*, bool>> cases) {
  for (const auto& [text, ok] : cases) {
    SCOPED_TRACE(text);
    T value = 7;
    ASSERT_EQ(ReadBoth(text, value), ok);
    if (!ok) {
      EXPECT_EQ(value, T(7));
      continue;
    }
    // An accepted text must be written back as it was read, except "-0": an integer has no
    // negative zero, so it comes back as "0".
    EXPECT_EQ(SAnsiStringConv::ToString(value).str(), text[0] == '-' && value == 0 ? "0" : text);
  }
}

}  // namespace

TEST(SWCharStringConv, WritesDecimalAtTheLimits) {
  EXPECT_EQ(SWCharStringConv::ToString(int16_t(-32768)), SWCharString(u"-32768"));
  EXPECT_EQ(SWCharStringConv::ToString(int32_t(0)), SWCharString(u"0"));
  EXPECT_EQ(SWCharStringConv::ToString(std::numeric_limits<int32_t>::min()), SWCharString(u"-2147483648"));
  EXPECT_EQ(SWCharStringConv::ToString(std::numeric_limits<uint32_t>::max()), SWCharString(u"4294967295"));
  EXPECT_EQ(SWCharStringConv::ToString(std::numeric_limits<int64_t>::min()),
            SWCharString(u"-9223372036854775808"));
  EXPECT_EQ(SAsciiStringConv::ToString(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  // Running to 119 takes the helper past two digits, so values from 100 on must also match
  // ToString.
  for (uint32_t n = 0; n < 120; ++n) {
    EXPECT_EQ(SWCharStringConv::StringFrom100Number(n), SWCharStringConv::ToString(n));
    EXPECT_EQ(SAsciiStringConv::StringFrom100Number(n), SAsciiStringConv::ToString(n));
  }
}

TEST(SAnsiStringConv, ReadsIntegersWithinTheirType) {
  ExpectIntegerCases<int16_t>({{"0", true}, {"32767", true}, {"-32768", true}, {"32768", false},
                               {"-32769", false}, {"-0", true}, {"99999999999999999999999", false}});
  // Unsigned types refuse a minus sign even before zero, so "-0" fails here but passes for
  // int16_t.
  ExpectIntegerCases<uint16_t>({{"65535", true}, {"65536", false}, {"-1", false}, {"-0", false}});
  ExpectIntegerCases<int32_t>({{"2147483647", true}, {"-2147483648", true}, {"2147483648", false}});
  ExpectIntegerCases<uint32_t>({{"4294967295", true}, {"4294967296", false}});
  ExpectIntegerCases<int64_t>({{"9223372036854775807", true}, {"-9223372036854775808", true},
                               {"9223372036854775808", false}, {"-9223372036854775809", false}});
  ExpectIntegerCases<uint64_t>({{"18446744073709551615", true}, {"18446744073709551616", false}});
  ExpectIntegerCases<int32_t>({{"", false}, {"-", false}, {"+1", false}, {" 1", false}, {"1 ", false},
                               {"1a", false}, {"0x10", false}, {"1.0", false}, {"--1", false}});
  int32_t padded = 0;
  // Leading zeros don't count as overflow, although the text has more digits than the type can
  // hold.
  ASSERT_TRUE(ReadBoth("000000000000000000000042", padded));
  EXPECT_EQ(padded, 42);
}

TEST(SAnsiStringConv, WritesAndReadsRealsWithGivenDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.5, "1.5"},           {0.1, "0.1"},   {1e20, "1e+20"},   {1234567.0, "1.23457e+06"}, {-0.0, "-0"},
      {1e-5, "1e-05"},        {100.0, "100"}, {HUGE_VAL, "inf"}, {-HUGE_VAL, "-inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SAnsiStringConv::ToString(c.value, 6).str(), c.text);
    EXPECT_EQ(SWCharStringConv::ToString(c.value, 6).view(), Widen(c.text));
  }
  EXPECT_EQ(SAnsiStringConv::ToString(std::nan(""), 6).str(), "nan");
  // Seventeen significant digits are enough to tell any two doubles apart, so the rounding of 0.1
  // becomes visible.
  EXPECT_EQ(SAnsiStringConv::ToString(0.1, 17).str(), "0.10000000000000001");

  double value = 0;
  ASSERT_TRUE(ReadBoth("1.23457e+06", value));
  // Six digits had rounded 1234567 to 1.23457e+06, so reading gives 1234570 and not the first
  // value.
  EXPECT_EQ(value, 1234570.0);
  ASSERT_TRUE(ReadBoth("-inf", value));
  EXPECT_EQ(value, -HUGE_VAL);
  ASSERT_TRUE(ReadBoth("nan", value));
  EXPECT_TRUE(std::isnan(value));
  for (const char* bad : {"", "abc", "1.5x", " 1", "+1", "1e400", "1,5", "0x1p3", "-"}) {
    SCOPED_TRACE(bad);
    value = 7;
    EXPECT_FALSE(ReadBoth(bad, value));
    EXPECT_EQ(value, 7);
  }
  float single = 0;
  // 1e39 fits a double but is above the largest float, about 3.4e38, so the range check must
  // follow the target type.
  EXPECT_FALSE(ReadBoth("1e39", single));
  EXPECT_TRUE(SWCharStringConv::FromString(u"2.5", single));
  EXPECT_EQ(single, 2.5f);
  // A middle dot is not ASCII and must make the text fail, not pass for a decimal point.
  EXPECT_FALSE(SWCharStringConv::FromString(u"2\u00B75", single));
}

TEST(StringConvToInteger, ReadsWithinTheLimitAndEmptyAsZero) {
  int64_t value = 7;
  EXPECT_TRUE(StringConvToInteger("", value, 0x7FFFFFFFFFFFFFFF));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(StringConvToInteger(u"-9223372036854775808", value, 0x7FFFFFFFFFFFFFFF));
  EXPECT_EQ(value, std::numeric_limits<int64_t>::min());
  EXPECT_FALSE(StringConvToInteger("9223372036854775808", value, 0x7FFFFFFFFFFFFFFF));
  // The refused text left the value of the earlier successful read in place.
  EXPECT_EQ(value, std::numeric_limits<int64_t>::min());

  int32_t bounded = 0;
  EXPECT_TRUE(StringConvToInteger("100", bounded, 100));
  EXPECT_FALSE(StringConvToInteger("101", bounded, 100));
  // The negative side reaches one further than the limit, as in two's complement: with 100, -101
  // passes and -102 fails. That is how the largest int64_t as limit still admits the smallest one.
  EXPECT_TRUE(StringConvToInteger("-101", bounded, 100));
  EXPECT_EQ(bounded, -101);
  EXPECT_FALSE(StringConvToInteger("-102", bounded, 100));

  uint32_t unsignedValue = 0;
  EXPECT_TRUE(StringConvToInteger("4294967295", unsignedValue, 4294967295u));
  EXPECT_FALSE(StringConvToInteger("-1", unsignedValue, 4294967295u));
  EXPECT_FALSE(StringConvToInteger("5", unsignedValue, 0));
  EXPECT_TRUE(StringConvToInteger("0", unsignedValue, 0));
  // A limit above the type's range is the type's range.
  int16_t small = 0;
  EXPECT_FALSE(StringConvToInteger("40000", small, 1000000));
  EXPECT_FALSE(StringConvToInteger("abc", small));
  EXPECT_FALSE(StringConvToInteger("-", small));
}
