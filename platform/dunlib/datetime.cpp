/*
 * Turns calendar fields into a UTC instant and back, and writes an instant as text by a pattern.
 * Construction checks the fields, counts wall-clock milliseconds and lets the zone turn them into
 * UTC; GetFields runs the same path backwards, and Format builds on GetFields. An instant that
 * fails a check or a zone conversion stays empty, which GetFields reports as false and Format as
 * an empty text.
 */
#include "dunlib/datetime.h"

#include <charconv>
#include <chrono>
#include <string>

#include "dunlib/civiltime.h"

namespace Dunlib400 {
namespace {

using detail::kMsPerDay;

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

void AppendAscii(std::u16string& out, const char* text) {
  for (; *text; ++text) out.push_back(static_cast<char16_t>(*text));
}

// Zero-padded to `width` digits; the fields are never negative.
void AppendNumber(std::u16string& out, int value, int width) {
  char digits[16];
  // to_chars writes no terminating NUL, so the length comes from the end pointer it returns.
  const size_t length = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  // The width is a minimum: 7 at width 2 gives "07", while a longer number is written whole.
  if (length < static_cast<size_t>(width)) out.append(static_cast<size_t>(width) - length, u'0');
  out.append(digits, digits + length);
}

// Appends the field that a run of `count` letters `letter` names; false when
// the run names none.
bool AppendField(std::u16string& out, char16_t letter, size_t count, const SDateTimeFields& f) {
  if (letter == u'y' && count == 4) {
    AppendNumber(out, f.year, 4);
    return true;
  }
  if (count == 3 && (letter == u'M' || letter == u'd')) {
    AppendAscii(out, letter == u'M' ? kMonthNames[f.month - 1] : kDayNames[f.dayOfWeek]);
    return true;
  }
  // From here only two-letter runs name a field, so "yy" reaches the default case and "MMMM" fails
  // here; Format then copies both as they stand.
  if (count != 2) return false;
  int value;
  switch (letter) {
    case u'M': value = f.month; break;
    case u'd': value = f.day; break;
    case u'H': value = f.hour; break;
    case u'm': value = f.minute; break;
    case u's': value = f.second; break;
    default: return false;
  }
  AppendNumber(out, value, 2);
  return true;
}

}  // namespace

SDateTime::SDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                     const STimeZone& zone) {
  // The order matters: DaysInMonth is asked only once year and month are known to be in range.
  if (!InRange(year, kMinYear, kMaxYear) || !InRange(month, 1, 12) ||
      !InRange(day, 1, detail::DaysInMonth(year, month)) || !InRange(hour, 0, 23) || !InRange(minute, 0, 59) ||
      !InRange(second, 0, 59) || !InRange(millisecond, 0, 999)) {
    return;
  }
  const int64_t days = detail::DaysFromCivil({year, month, day});
  // For 1970-01-02 01:00:00.005 this is one day, plus 3600 seconds, plus 5 ms: 90,000,005.
  const int64_t wallMs = days * kMsPerDay + ((hour * 60 + minute) * 60 + second) * detail::kMsPerSecond + millisecond;
  valid_ = zone.WallToUtc(wallMs, utcMs_);
}

SDateTime SDateTime::GetCurrentDateTime() {
  using namespace std::chrono;
  SDateTime now;
  now.utcMs_ = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  now.valid_ = true;
  return now;
}

bool SDateTime::GetFields(SDateTimeFields& fields, const STimeZone& zone) const {
  int64_t wallMs;
  if (!valid_ || !zone.UtcToWall(utcMs_, wallMs)) return false;
  const detail::CivilTime wall = detail::CivilTimeFromMs(wallMs);
  fields.year = static_cast<int>(wall.date.year);
  fields.month = wall.date.month;
  fields.day = wall.date.day;
  fields.hour = wall.hour();
  fields.minute = wall.minute();
  fields.second = wall.second();
  fields.millisecond = wall.millisecond();
  // The second "+ 7) % 7" serves days before 1970, where % gives a negative rest: day -5 gives -1,
  // then 6, a Saturday.
  fields.dayOfWeek = static_cast<int>(((wall.days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  return true;
}

SWCharString SDateTime::Format(std::u16string_view pattern, const STimeZone& zone) const {
  SDateTimeFields fields;
  if (!GetFields(fields, zone)) return SWCharString();
  std::u16string out;
  for (size_t i = 0; i < pattern.size();) {
    const char16_t c = pattern[i];
    // Each pass takes one run of equal characters, so "yyyyMMdd" splits into runs of 4, 2 and 2
    // without separators.
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (!AppendField(out, c, run, fields)) out.append(pattern.substr(i, run));
    i += run;
  }
  return SWCharString(std::move(out));
}

}  // namespace Dunlib400
