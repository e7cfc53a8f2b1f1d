/*
 * Converts between dates, day numbers and milliseconds with integer arithmetic alone, and keeps no
 * state. Both date conversions count years from 1 March, which puts the leap day last, and work in
 * 400-year eras of 146097 days. Floor division keeps the position within an era or a day from
 * going negative, so times before 1970 work too. CivilTimeFromMs splits off the day first and then
 * has CivilFromDays turn it into a date.
 */
#ifndef DUNLIB_CIVILTIME_H
#define DUNLIB_CIVILTIME_H

// Proleptic Gregorian calendar arithmetic on day numbers (0 = 1970-01-01).
// Private to the date and time code of this library.

#include <cstdint>

namespace Dunlib400 {
namespace detail {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerDay = 86400 * kMsPerSecond;

struct CivilDate {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};

constexpr bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table unchecked.
constexpr int DaysInMonth(int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Rounds down where / rounds towards zero: FloorDiv(-1, 400) is -1, not 0. b must not be 0.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

constexpr int64_t DaysFromCivil(CivilDate d) {
  // January and February count as the end of the year before. For 1970-01-01, y is 1969, era 4,
  // yoe 369 and doy 306, which add up to 719468 and so to day 0.
  const int64_t y = d.year - (d.month <= 2);
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (d.month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr CivilDate CivilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return CivilDate{yoe + era * 400 + (month <= 2), month, day};
}

// A wall-clock time: a date and the time of day, split from milliseconds
// since 1970-01-01 00:00.
struct CivilTime {
  CivilDate date;
  int64_t days;     // day number of date
  int64_t msOfDay;  // 0..kMsPerDay - 1
  int hour() const { return static_cast<int>(msOfDay / 3600000); }
  int minute() const { return static_cast<int>(msOfDay / 60000 % 60); }
  int second() const { return static_cast<int>(msOfDay / 1000 % 60); }
  int millisecond() const { return static_cast<int>(msOfDay % 1000); }
};

constexpr CivilTime CivilTimeFromMs(int64_t ms) {
  const int64_t days = FloorDiv(ms, kMsPerDay);
  // -1 ms gives day -1 and msOfDay 86399999, the last millisecond of 1969-12-31.
  return CivilTime{CivilFromDays(days), days, ms - days * kMsPerDay};
}

}  // namespace detail
}  // namespace Dunlib400

#endif
