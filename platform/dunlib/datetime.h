#ifndef DUNLIB_DATETIME_H
#define DUNLIB_DATETIME_H

// Dates and times.
//
// STimeZone names the zone in which a date and time is read or written:
// TZ_UTC, or TZ_Local, the host's zone with its daylight-saving rules.
//
// SDateTime is an instant, kept in UTC to the millisecond, or empty. It is
// built from the fields of a date and time as read in a zone; fields out of
// range (month 13, 31 April, hour 24, year outside 1..9999) make it empty.
//
//   SDateTime start = SDateTime::GetCurrentDateTime();
//   SWCharString text = start.Format(u"yyyy-MM-dd HH:mm:ss", TZ_Local);
//
// Format patterns: yyyy (year, 4 digits), MM, dd, HH, mm, ss (2 digits each,
// 24-hour clock), MMM ("Jan"), ddd ("Mon"); every other character, and a run
// of pattern letters of another length, is copied as it stands. An empty
// date-time formats as the empty text.

#include <cstdint>
#include <string_view>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class STimeZone {
 public:
  enum class Kind { Utc, Local };

  constexpr explicit STimeZone(Kind kind) noexcept : kind_(kind) {}
  constexpr Kind kind() const noexcept { return kind_; }

  // Wall-clock milliseconds (counted from 1970-01-01 00:00 as this zone's
  // clocks show it) of a UTC instant, and back. A local time skipped or
  // repeated by a daylight-saving change resolves as the host resolves it.
  // False when the host cannot convert (far outside its time range).
  bool UtcToWall(int64_t utcMs, int64_t& wallMs) const;
  bool WallToUtc(int64_t wallMs, int64_t& utcMs) const;

  friend constexpr bool operator==(STimeZone a, STimeZone b) noexcept { return a.kind_ == b.kind_; }
  friend constexpr bool operator!=(STimeZone a, STimeZone b) noexcept { return a.kind_ != b.kind_; }

 private:
  Kind kind_;
};

inline constexpr STimeZone TZ_UTC{STimeZone::Kind::Utc};
inline constexpr STimeZone TZ_Local{STimeZone::Kind::Local};

// The fields of a date and time in one zone.
struct SDateTimeFields {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;  // 0 = Sunday; output only
};

class SDateTime {
 public:
  static constexpr int kMinYear = 1;
  static constexpr int kMaxYear = 9999;

  SDateTime() noexcept = default;  // empty
  SDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
            const STimeZone& zone);

  static SDateTime GetCurrentDateTime();

  bool IsEmpty() const noexcept { return !valid_; }
  // The fields as read in `zone`; false (fields untouched) when empty.
  bool GetFields(SDateTimeFields& fields, const STimeZone& zone) const;
  SWCharString Format(std::u16string_view pattern, const STimeZone& zone) const;

  friend bool operator==(const SDateTime& a, const SDateTime& b) noexcept {
    return a.valid_ == b.valid_ && (!a.valid_ || a.utcMs_ == b.utcMs_);
  }
  friend bool operator!=(const SDateTime& a, const SDateTime& b) noexcept { return !(a == b); }
  // Empty sorts first.
  friend bool operator<(const SDateTime& a, const SDateTime& b) noexcept {
    return a.valid_ != b.valid_ ? b.valid_ : (a.valid_ && a.utcMs_ < b.utcMs_);
  }

 private:
  int64_t utcMs_ = 0;  // milliseconds since 1970-01-01 00:00 UTC
  bool valid_ = false;
};

}  // namespace Dunlib400

#endif
