/*
 * Checks that the spin count is 1 on a single processor and the requested count on several, and
 * that four threads adding to one counter under the lock lose no update.
 */
#include <dunlib/system.h>
#include <gtest/gtest.h>
#include <zeplibhelper/spinlock.h>

#include <thread>
#include <vector>

using namespace Zeplibhelper400;

TEST(SpinLock, SpinCountFollowsProcessorCount) {
  struct Case {
    uint32_t cpus, requested, expected;
  };
  for (Case c : {Case{1, 100, 1}, Case{2, 100, 100}, Case{1, 7, 7}, Case{16, 7, 7}}) {
    SCOPED_TRACE(testing::Message() << c.cpus << " cpus, " << c.requested);
    Dunlib400::SSystem::OverrideNumberOfCPUsForTesting(c.cpus);
    EXPECT_EQ(SpinLock(c.requested).spinCount(), c.expected);
  }
  Dunlib400::SSystem::OverrideNumberOfCPUsForTesting(0);
}

TEST(SpinLock, ExcludesOtherThreads) {
  SpinLock lock;
  // Not atomic, so without exclusion lost updates would leave it below 4 * 20000 = 80000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        SpinLockGuard hold(lock);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}
