/*
 * Derives ticks from the POSIX clocks, unless a test has fixed the tick, which both getters check
 * first.
 */
#include <time.h>

#include <atomic>

#include "dunlib/stime.h"

namespace Dunlib400 {
namespace {

std::atomic<bool> g_tickFixed{false};
std::atomic<int32_t> g_fixedTick{0};

int64_t ClockMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Milliseconds of clock since its first read here, wrapped modulo 2^32 into the signed range.
template <clockid_t Clock>
int32_t TicksOf() {
  // Each clock has its own instantiation and so its own start, set on first use.
  static const int64_t start = ClockMs(Clock);
  // Unsigned conversion wraps the difference: 2147483648 ms becomes -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(ClockMs(Clock) - start));
}

}  // namespace

STime STime::GetCurrentTime() {
  if (g_tickFixed.load(std::memory_order_acquire)) return STime(g_fixedTick.load(std::memory_order_relaxed));
  return STime(TicksOf<CLOCK_MONOTONIC>());
}

STime STime::GetCoarseTime() {
  if (g_tickFixed.load(std::memory_order_acquire)) return STime(g_fixedTick.load(std::memory_order_relaxed));
  return STime(TicksOf<CLOCK_MONOTONIC_COARSE>());
}

void STime::SetTickCountForTesting(int32_t milliseconds) {
  // The value is stored before the release of the flag, so a getter that sees the flag also sees
  // this value.
  g_fixedTick.store(milliseconds, std::memory_order_relaxed);
  g_tickFixed.store(true, std::memory_order_release);
}

void STime::ResetTickCountForTesting() { g_tickFixed.store(false, std::memory_order_release); }

}  // namespace Dunlib400
