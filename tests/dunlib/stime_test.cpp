/*
 * Checks both clocks, first with a tick set by the test hook and then running freely.
 */
#include <dunlib/stime.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Dunlib400;

TEST(STime, TestHookFixesTheTick) {
  const int32_t ticks[] = {0, 60000, 288300, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  for (int32_t tick : ticks) {
    STime::SetTickCountForTesting(tick);
    EXPECT_EQ(STime::GetCurrentTime().GetTotalMilliseconds(), tick);
    // The second read shows that a fixed tick doesn't advance between calls.
    EXPECT_EQ(STime::GetCurrentTime().GetTotalMilliseconds(), tick);
    EXPECT_EQ(STime::GetCoarseTime().GetTotalMilliseconds(), tick);
  }
  // The hook is static state: left set, it would freeze the clock for later tests in the process.
  STime::ResetTickCountForTesting();
}

TEST(STime, ClockCountsFromProcessStartAndNeverGoesBack) {
  STime::ResetTickCountForTesting();
  // Both clocks have the same signature, so one loop covers them through function pointers.
  for (STime (*clock)() : {&STime::GetCurrentTime, &STime::GetCoarseTime}) {
    const int32_t first = clock().GetTotalMilliseconds();
    EXPECT_GE(first, 0);
    int32_t previous = first;
    for (int i = 0; i < 1000; ++i) {
      const int32_t now = clock().GetTotalMilliseconds();
      ASSERT_GE(now, previous);
      previous = now;
    }
    EXPECT_LT(previous - first, 60000);
  }
}
