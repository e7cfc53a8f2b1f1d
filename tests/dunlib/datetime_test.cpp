/*
 * Checks that a date-time value survives the trip from calendar fields to an instant and back, and
 * that impossible fields give an empty value instead. The tests build values in UTC or local time,
 * then read them through FieldsOf, through Format or by comparison. The local-zone and
 * current-time tests compare relations instead of fixed text, since their values depend on the
 * machine.
 */
#include <dunlib/datetime.h>
#include <gtest/gtest.h>

using namespace Dunlib400;

namespace {

SDateTimeFields FieldsOf(const SDateTime& t, const STimeZone& zone) {
  SDateTimeFields f;
  EXPECT_TRUE(t.GetFields(f, zone));
  return f;
}

}  // namespace

TEST(SDateTime, KeepsValidFieldsAndRefusesOthers) {
  // 2000 is divisible by 400 and so has a 29 February; 1900, in the table below, is not.
  const SDateTime t(2000, 2, 29, 23, 59, 58, 999, TZ_UTC);
  ASSERT_FALSE(t.IsEmpty());
  const SDateTimeFields f = FieldsOf(t, TZ_UTC);
  EXPECT_EQ(f.year, 2000);
  EXPECT_EQ(f.month, 2);
  EXPECT_EQ(f.day, 29);
  EXPECT_EQ(f.hour, 23);
  EXPECT_EQ(f.minute, 59);
  EXPECT_EQ(f.second, 58);
  EXPECT_EQ(f.millisecond, 999);
  EXPECT_EQ(f.dayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(FieldsOf(SDateTime(1, 1, 1, 0, 0, 0, 0, TZ_UTC), TZ_UTC).dayOfWeek, 1);
  // One millisecond before the Unix epoch: a count rounded toward zero would land on the wrong day
  // or give a negative millisecond.
  EXPECT_EQ(FieldsOf(SDateTime(1969, 12, 31, 23, 59, 59, 999, TZ_UTC), TZ_UTC).millisecond, 999);

  struct Bad {
    int year, month, day, hour, minute, second, ms;
  };
  // Each row breaks one field only, so a refusal points to that field's limit; years run from 1 to
  // 9999.
  const Bad bad[] = {
      {1900, 2, 29, 0, 0, 0, 0}, {2001, 4, 31, 0, 0, 0, 0}, {2001, 13, 1, 0, 0, 0, 0}, {2001, 0, 1, 0, 0, 0, 0},
      {2001, 1, 0, 0, 0, 0, 0},  {2001, 1, 1, 24, 0, 0, 0}, {2001, 1, 1, 0, 60, 0, 0}, {2001, 1, 1, 0, 0, 60, 0},
      {2001, 1, 1, 0, 0, 0, 1000}, {0, 1, 1, 0, 0, 0, 0},   {10000, 1, 1, 0, 0, 0, 0}, {2001, 1, 1, -1, 0, 0, 0},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(testing::Message() << b.year << "-" << b.month << "-" << b.day << " " << b.hour << ":"
                                    << b.minute << ":" << b.second << "." << b.ms);
    SDateTime d(b.year, b.month, b.day, b.hour, b.minute, b.second, b.ms, TZ_UTC);
    EXPECT_TRUE(d.IsEmpty());
    SDateTimeFields untouched;
    // A marker value shows that a failed GetFields leaves the caller's fields alone.
    untouched.year = 42;
    EXPECT_FALSE(d.GetFields(untouched, TZ_UTC));
    EXPECT_EQ(untouched.year, 42);
    EXPECT_EQ(d, SDateTime());
  }
}

TEST(SDateTime, FormatsThePatternsOfTheLibrary) {
  const SDateTime t(2000, 1, 1, 9, 5, 7, 250, TZ_UTC);
  struct Case {
    const char16_t* pattern;
    const char16_t* text;
  };
  // A run of letters is replaced only when its whole length matches: MMM becomes Jan, while M and
  // MMMM are copied as they stand.
  const Case cases[] = {
      {u"yyyy-MM-dd HH:mm:ss", u"2000-01-01 09:05:07"},
      {u" yyyy/MM/dd HH:mm:ss UTC", u" 2000/01/01 09:05:07 UTC"},
      {u"yyyy-MM-dd-HH-mm-ss", u"2000-01-01-09-05-07"},
      {u"ddd MMM dd HH:mm:ss yyyy\n", u"Sat Jan 01 09:05:07 2000\n"},
      {u"yy y M MMMM d dddd", u"yy y M MMMM d dddd"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SWCharString(c.pattern).size());
    EXPECT_EQ(t.Format(c.pattern, TZ_UTC), SWCharString(c.text));
  }
  EXPECT_EQ(SDateTime(9999, 12, 31, 23, 59, 59, 0, TZ_UTC).Format(u"ddd MMM", TZ_UTC), SWCharString(u"Fri Dec"));
  EXPECT_EQ(SDateTime().Format(u"yyyy", TZ_UTC), SWCharString());
}

TEST(SDateTime, LocalZoneAgreesWithUtc) {
  // Mid-month noon dates, away from daylight-saving changes.
  const SDateTime instants[] = {SDateTime(2001, 7, 15, 12, 34, 56, 789, TZ_UTC),
                                SDateTime(1985, 1, 15, 12, 0, 0, 0, TZ_UTC),
                                SDateTime(1950, 3, 15, 12, 0, 1, 2, TZ_UTC)};
  for (const SDateTime& t : instants) {
    const SDateTimeFields local = FieldsOf(t, TZ_Local);
    // Local fields read back as local time must give the same instant, down to the millisecond,
    // whatever the zone.
    const SDateTime back(local.year, local.month, local.day, local.hour, local.minute, local.second,
                         local.millisecond, TZ_Local);
    EXPECT_EQ(back, t);
    EXPECT_EQ(t.Format(u"yyyy-MM-dd HH:mm:ss", TZ_Local).size(), 19u);
  }
  EXPECT_EQ(TZ_UTC, STimeZone(STimeZone::Kind::Utc));
  EXPECT_NE(TZ_UTC, TZ_Local);
}

TEST(SDateTime, CurrentDateTimeAndOrder) {
  const SDateTime now = SDateTime::GetCurrentDateTime();
  ASSERT_FALSE(now.IsEmpty());
  EXPECT_GE(FieldsOf(now, TZ_UTC).year, 2024);
  const SDateTime earlier(2000, 1, 1, 0, 0, 0, 0, TZ_UTC);
  EXPECT_TRUE(earlier < now);
  EXPECT_FALSE(now < earlier);
  // An empty value sorts before real dates, and the order is strict, so it is not less than
  // itself.
  EXPECT_TRUE(SDateTime() < earlier);
  EXPECT_FALSE(SDateTime() < SDateTime());
  EXPECT_EQ(earlier, SDateTime(2000, 1, 1, 0, 0, 0, 0, TZ_UTC));
  EXPECT_NE(earlier, SDateTime(2000, 1, 1, 0, 0, 0, 1, TZ_UTC));
}
