/*
 * Checks the conversion between SDateTime and the OLE date, a double that counts days from 30
 * December 1899. The whole part is a signed day number, while the fraction is a time of day that
 * runs forward even when the number is negative. Most cases fix the zone to UTC so that the
 * machine's zone has no influence; the last test covers local time. Values outside the years 100
 * to 9999 are refused and leave the output alone.
 */
#include <dunlib/oledate.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Dunlib400;

namespace {

struct Known {
  double date;
  int year, month, day, hour, minute, second, ms;
};

SDateTime Make(const Known& k) { return SDateTime(k.year, k.month, k.day, k.hour, k.minute, k.second, k.ms, TZ_UTC); }

}  // namespace

TEST(OleDate, KnownDatesBothWays) {
  // The fraction is added to the day whatever the sign: -1.25 is day -1, 29 December, plus 0.25 *
  // 24 = 6 hours. Days 60 and 61 are 28 February and 1 March, since 1900 had no leap day. The last
  // two rows are the limits of the range.
  const Known cases[] = {
      {0.0, 1899, 12, 30, 0, 0, 0, 0},
      {1.0, 1899, 12, 31, 0, 0, 0, 0},
      {2.5, 1900, 1, 1, 12, 0, 0, 0},
      {60.0, 1900, 2, 28, 0, 0, 0, 0},
      {61.0, 1900, 3, 1, 0, 0, 0, 0},
      {-1.0, 1899, 12, 29, 0, 0, 0, 0},
      {-1.25, 1899, 12, 29, 6, 0, 0, 0},
      {-2.75, 1899, 12, 28, 18, 0, 0, 0},
      {36526.0, 2000, 1, 1, 0, 0, 0, 0},
      {36526.75, 2000, 1, 1, 18, 0, 0, 0},
      {-657434.0, 100, 1, 1, 0, 0, 0, 0},
      {2958465.0, 9999, 12, 31, 0, 0, 0, 0},
  };
  for (const Known& k : cases) {
    SCOPED_TRACE(k.date);
    SDateTime read;
    ASSERT_TRUE(sicDATEToSDateTime(k.date, read, TZ_UTC));
    EXPECT_EQ(read, Make(k));
    double written = 0;
    ASSERT_TRUE(sicSDateTimeToDATE(Make(k), written, TZ_UTC));
    // Exact comparison works because the fractions used are quarters and halves, which a double
    // holds without error.
    EXPECT_EQ(written, k.date);
  }
}

TEST(OleDate, KeepsMillisecondsAndCarriesWholeDays) {
  // The date member is left at 0 because this test computes it. The times include the first and
  // last day of the range and a time just before day 0, where the number is negative.
  const Known times[] = {
      {0, 2024, 6, 1, 13, 14, 15, 678}, {0, 1899, 12, 29, 23, 59, 59, 999}, {0, 100, 1, 1, 0, 0, 0, 1},
      {0, 9999, 12, 31, 23, 59, 59, 999}, {0, 1600, 2, 29, 12, 0, 0, 500},
  };
  for (const Known& k : times) {
    SCOPED_TRACE(testing::Message() << k.year << "-" << k.month << "-" << k.day);
    double date = 0;
    ASSERT_TRUE(sicSDateTimeToDATE(Make(k), date, TZ_UTC));
    SDateTime back;
    ASSERT_TRUE(sicDATEToSDateTime(date, back, TZ_UTC));
    // Most milliseconds have no exact binary fraction of a day, so equality here requires rounding
    // to the nearest millisecond when reading.
    EXPECT_EQ(back, Make(k));
  }
  SDateTime t;
  // The OLE sign quirk: -0.5 and 0.5 name the same time.
  ASSERT_TRUE(sicDATEToSDateTime(-0.5, t, TZ_UTC));
  EXPECT_EQ(t, SDateTime(1899, 12, 30, 12, 0, 0, 0, TZ_UTC));
  // A fraction within half a millisecond of midnight is the next day.
  ASSERT_TRUE(sicDATEToSDateTime(1.0 - 1e-10, t, TZ_UTC));
  EXPECT_EQ(t, SDateTime(1899, 12, 31, 0, 0, 0, 0, TZ_UTC));
  // The same carry on the negative side: day -1 with a fraction of nearly one moves forward to day
  // 0, not back to day -2.
  ASSERT_TRUE(sicDATEToSDateTime(-1.0 - (1.0 - 1e-10), t, TZ_UTC));
  EXPECT_EQ(t, SDateTime(1899, 12, 30, 0, 0, 0, 0, TZ_UTC));
}

TEST(OleDate, RefusesWhatHasNoCounterpart) {
  const SDateTime untouched(2001, 2, 3, 4, 5, 6, 7, TZ_UTC);
  // -657435 and 2958466 lie one day outside the limits. The huge values do not fit an integer day
  // count, so the range has to be checked before any conversion to int.
  const double bad[] = {
      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(), -2147483648.0, -657435.0, 2958466.0, 1e300, -1e300,
      2958465.0 + (1.0 - 1e-10),
  };
  for (double date : bad) {
    SCOPED_TRACE(date);
    SDateTime t = untouched;
    EXPECT_FALSE(sicDATEToSDateTime(date, t, TZ_UTC));
    EXPECT_EQ(t, untouched);
  }
  SDateTime t;
  // This is below -657434 as a number but still valid: the day is -657434 and 0.999 is a time late
  // that evening, on 1 January of the year 100.
  ASSERT_TRUE(sicDATEToSDateTime(-657434.999, t, TZ_UTC));
  EXPECT_EQ(t.Format(u"yyyy-MM-dd", TZ_UTC), SWCharString(u"0100-01-01"));

  double date = 7;
  // Both a default SDateTime and the last millisecond before the year 100 have no OLE date, and
  // the 7 must survive both calls.
  EXPECT_FALSE(sicSDateTimeToDATE(SDateTime(), date, TZ_UTC));
  EXPECT_FALSE(sicSDateTimeToDATE(SDateTime(99, 12, 31, 23, 59, 59, 999, TZ_UTC), date, TZ_UTC));
  EXPECT_EQ(date, 7);
}

TEST(OleDate, ZoneOfTheWallClock) {
  // A date read as local time and written back as local time is unchanged,
  // and it names the instant that its local fields name.
  SDateTime t;
  ASSERT_TRUE(sicDATEToSDateTime(37087.5, t, TZ_Local));  // 2001-07-15 12:00 local
  EXPECT_EQ(t, SDateTime(2001, 7, 15, 12, 0, 0, 0, TZ_Local));
  double date = 0;
  ASSERT_TRUE(sicSDateTimeToDATE(t, date, TZ_Local));
  EXPECT_EQ(date, 37087.5);
  // The same instant written as UTC gives another number wherever the local zone has an offset,
  // yet reading it as UTC must lead back to the same instant.
  ASSERT_TRUE(sicSDateTimeToDATE(t, date, TZ_UTC));
  SDateTime viaUtc;
  ASSERT_TRUE(sicDATEToSDateTime(date, viaUtc, TZ_UTC));
  EXPECT_EQ(viaUtc, t);
}
