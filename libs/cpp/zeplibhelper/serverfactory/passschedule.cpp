/*
 * Turns setting texts and a host's number into bounded times, and decides how long the monitoring
 * thread waits. Unusable settings become defaults rather than errors. PassSchedule keeps its phase
 * between calls, so AfterPass must be called once for each pass.
 */
#include "passschedule.h"

#include <optional>

namespace Zeplibhelper400::detail {

namespace {

// A decimal integer, with an optional sign, without overflow; nothing otherwise.
std::optional<int64_t> Integer(const Dunlib400::SWCharString& text) {
  std::u16string_view digits = text.trimmed().view();
  bool negative = false;
  if (!digits.empty() && (digits[0] == u'-' || digits[0] == u'+')) {
    negative = digits[0] == u'-';
    digits.remove_prefix(1);
  }
  // At most 18 digits, leading zeros included: 999999999999999999 still fits in int64_t, so the
  // loop cannot overflow.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return negative ? -value : value;
}

}  // namespace

int64_t IntervalFromSetting(const Dunlib400::SWCharString& seconds) {
  const std::optional<int64_t> value = Integer(seconds);
  if (!value || *value <= 0) return DEFAULT_INTERVAL_MS;
  // Compared in seconds before multiplying, so a huge value cannot overflow: 86400 or more gives
  // 86400000, and 90 gives 90000.
  return *value >= MAX_INTERVAL_MS / 1000 ? MAX_INTERVAL_MS : *value * 1000;
}

int64_t BoundedInterval(int64_t milliseconds) {
  if (milliseconds <= 0) return DEFAULT_INTERVAL_MS;
  return milliseconds < MAX_INTERVAL_MS ? milliseconds : MAX_INTERVAL_MS;
}

int16_t PingTimeoutFromSetting(const Dunlib400::SWCharString& seconds) {
  const std::optional<int64_t> value = Integer(seconds);
  if (!value || *value <= 0 || *value > INT16_MAX) return DEFAULT_PING_TIMEOUT_S;
  return static_cast<int16_t>(*value);
}

int64_t PassSchedule::AfterPass(bool anyKnown, int64_t intervalMs) {
  if (m_initial) {
    // With no factory known, calls 1 to 12 count up and return 5000; call 13 ends the phase. The
    // interval is fixed then, and later values of intervalMs are ignored.
    if (m_passes >= INITIAL_PASSES || anyKnown) {
      m_initial = false;
      m_passes = 0;
      m_wait = BoundedInterval(intervalMs);
    } else {
      ++m_passes;
    }
  }
  return m_wait;
}

}  // namespace Zeplibhelper400::detail
