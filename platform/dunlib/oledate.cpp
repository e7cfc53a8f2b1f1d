/*
 * Converts between OLE day numbers and date-times by way of a civil wall-clock time. Both
 * directions shift by the day number of 1899-12-30 and treat the day and the time of day
 * separately, because below zero the fraction runs against the sign. Each writes its output only
 * after its checks have passed.
 */
#include "dunlib/oledate.h"

#include <cmath>

#include "dunlib/civiltime.h"

namespace Dunlib400 {
namespace {

using detail::kMsPerDay;

constexpr int kMinOleYear = 100;
constexpr int kMaxOleYear = 9999;
// Day number (from 1970-01-01) of the OLE day 0, 1899-12-30.
constexpr int64_t kOleEpochDays = detail::DaysFromCivil({1899, 12, 30});
// This works out to -657434.0, and the upper limit below to 2958465.0.
constexpr double kMinOleDay = static_cast<double>(detail::DaysFromCivil({kMinOleYear, 1, 1}) - kOleEpochDays);
constexpr double kMaxOleDay = static_cast<double>(detail::DaysFromCivil({kMaxOleYear, 12, 31}) - kOleEpochDays);

}  // namespace

// The range test is written as a negated "inside" so that NaN, for which comparisons are false, is
// refused too. It also keeps the later cast to int64_t within range.
bool sicDATEToSDateTime(double date, SDateTime& dateTime, const STimeZone& zone) {
  // Days strictly between the last before and the first after the range.
  if (!(date > kMinOleDay - 1.0 && date < kMaxOleDay + 1.0)) return false;
  // Truncation goes toward zero, so -2.75 splits into day -2 and 0.75 of a day, 64800000 ms:
  // 1899-12-28 18:00.
  const double day = std::trunc(date);
  const int64_t msOfDay = std::llround(std::fabs(date - day) * static_cast<double>(kMsPerDay));
  // A fraction that rounds to a whole day carries into the next day.
  const int64_t wallMs = (static_cast<int64_t>(day) + kOleEpochDays) * kMsPerDay + msOfDay;
  const detail::CivilTime wall = detail::CivilTimeFromMs(wallMs);
  // The carry can leave the range: 2958465.999999999 rounds up to 10000-01-01.
  if (wall.date.year > kMaxOleYear) return false;
  SDateTime result(static_cast<int>(wall.date.year), wall.date.month, wall.date.day, wall.hour(), wall.minute(),
                   wall.second(), wall.millisecond(), zone);
  if (result.IsEmpty()) return false;
  dateTime = result;
  return true;
}

bool sicSDateTimeToDATE(const SDateTime& dateTime, double& date, const STimeZone& zone) {
  SDateTimeFields fields;
  if (!dateTime.GetFields(fields, zone) || fields.year < kMinOleYear || fields.year > kMaxOleYear) return false;
  const int64_t day = detail::DaysFromCivil({fields.year, fields.month, fields.day}) - kOleEpochDays;
  const int64_t msOfDay = ((fields.hour * 60 + fields.minute) * 60 + fields.second) * 1000 + fields.millisecond;
  const double fraction = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
  // On negative days the fraction is subtracted so that reading restores it: day -2 at 18:00
  // becomes -2.75, not -1.25.
  date = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
  return true;
}

}  // namespace Dunlib400
