#ifndef DUNLIB_STIME_H
#define DUNLIB_STIME_H

// STime: the millisecond tick count of interval work.
//
// GetCurrentTime().GetTotalMilliseconds() counts milliseconds on a monotonic
// clock from the first use in this process, as a signed 32-bit value: it
// starts near 0 and wraps after about 24.8 days. Compare ticks by their
// difference, not by value, where a process may live that long.
//
// GetCoarseTime is the same count read from the system's coarse clock
// (a few ms of resolution, a fraction of the cost): for work that runs on
// every call and only asks whether seconds have passed. Compare its ticks
// only with its own.
//
// Tests set the tick instead of waiting: SetTickCountForTesting fixes the
// value every caller sees until ResetTickCountForTesting.

#include <cstdint>

namespace Dunlib400 {

class STime {
 public:
  constexpr explicit STime(int32_t totalMilliseconds) noexcept : ms_(totalMilliseconds) {}

  static STime GetCurrentTime();
  static STime GetCoarseTime();
  constexpr int32_t GetTotalMilliseconds() const noexcept { return ms_; }

  static void SetTickCountForTesting(int32_t milliseconds);
  static void ResetTickCountForTesting();

 private:
  int32_t ms_;
};

}  // namespace Dunlib400

#endif
