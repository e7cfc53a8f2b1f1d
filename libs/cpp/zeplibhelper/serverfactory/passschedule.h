#ifndef ZEPLIBHELPER_SERVERFACTORY_PASSSCHEDULE_H
#define ZEPLIBHELPER_SERVERFACTORY_PASSSCHEDULE_H

// The factory manager's timing as pure functions: the settings
// "PingServerInterval" (seconds) and "PingServerTimeout" (seconds), and the
// wait after each pass of the monitoring thread.

#include <cstdint>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

constexpr int64_t DEFAULT_INTERVAL_MS = 60000;
constexpr int64_t MAX_INTERVAL_MS = 24LL * 60 * 60 * 1000;
constexpr int64_t INITIAL_WAIT_MS = 5000;
constexpr int32_t INITIAL_PASSES = 12;
constexpr int16_t DEFAULT_PING_TIMEOUT_S = 10;

// A positive integer of seconds in milliseconds, at most MAX_INTERVAL_MS;
// DEFAULT_INTERVAL_MS for anything else.
int64_t IntervalFromSetting(const Dunlib400::SWCharString& seconds);
// Milliseconds given by a host: at most MAX_INTERVAL_MS; 0 or less gives
// DEFAULT_INTERVAL_MS.
int64_t BoundedInterval(int64_t milliseconds);
// A positive 16-bit integer of seconds; DEFAULT_PING_TIMEOUT_S otherwise.
int16_t PingTimeoutFromSetting(const Dunlib400::SWCharString& seconds);

// The initial phase waits INITIAL_WAIT_MS after each pass until a factory is
// known or INITIAL_PASSES passes have been counted; from then on the
// interval, read when the phase ends.
class PassSchedule {
 public:
  // The wait after a pass; anyKnown: the index holds a factory.
  int64_t AfterPass(bool anyKnown, int64_t intervalMs);
  bool initialPhase() const noexcept { return m_initial; }

 private:
  bool m_initial = true;
  int32_t m_passes = 0;
  int64_t m_wait = INITIAL_WAIT_MS;
};

}  // namespace Zeplibhelper400::detail

#endif
