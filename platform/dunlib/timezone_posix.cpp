/*
 * Converts between UTC and wall-clock milliseconds: unchanged for Kind::Utc, otherwise by the C
 * library's local zone rules.
 */
#include <time.h>

#include "dunlib/civiltime.h"
#include "dunlib/datetime.h"

namespace Dunlib400 {
namespace {

using detail::kMsPerSecond;

// Splits milliseconds into whole seconds (rounded down) and the rest.
void SplitMs(int64_t ms, time_t& seconds, int64_t& rest) {
  // Rounding down keeps the rest in 0 to 999 before the epoch too: -1 ms is second -1 and rest
  // 999.
  seconds = static_cast<time_t>(detail::FloorDiv(ms, kMsPerSecond));
  rest = ms - static_cast<int64_t>(seconds) * kMsPerSecond;
}

bool LocalUtcToWall(int64_t utcMs, int64_t& wallMs) {
  time_t seconds;
  int64_t rest;
  SplitMs(utcMs, seconds, rest);
  tm local{};
  if (!localtime_r(&seconds, &local)) return false;
  wallMs = utcMs + static_cast<int64_t>(local.tm_gmtoff) * kMsPerSecond;
  return true;
}

bool LocalWallToUtc(int64_t wallMs, int64_t& utcMs) {
  time_t seconds;
  int64_t rest;
  SplitMs(wallMs, seconds, rest);
  tm fields{};
  // gmtime_r just splits the wall count into calendar fields, with no zone shift; mktime then
  // reads those fields as local time.
  if (!gmtime_r(&seconds, &fields)) return false;
  // A negative value lets mktime work out whether daylight saving applies.
  fields.tm_isdst = -1;
  fields.tm_wday = -1;  // mktime sets it on success only
  const time_t utc = mktime(&fields);
  // A result of -1 is also the valid second before the epoch, so the weekday tells failure.
  if (fields.tm_wday == -1) return false;
  utcMs = static_cast<int64_t>(utc) * kMsPerSecond + rest;
  return true;
}

}  // namespace

bool STimeZone::UtcToWall(int64_t utcMs, int64_t& wallMs) const {
  if (kind_ == Kind::Utc) {
    wallMs = utcMs;
    return true;
  }
  return LocalUtcToWall(utcMs, wallMs);
}

bool STimeZone::WallToUtc(int64_t wallMs, int64_t& utcMs) const {
  if (kind_ == Kind::Utc) {
    utcMs = wallMs;
    return true;
  }
  return LocalWallToUtc(wallMs, utcMs);
}

}  // namespace Dunlib400
