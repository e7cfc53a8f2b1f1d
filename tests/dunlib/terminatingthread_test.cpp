/*
 * Checks that a thread's long sleep can be cut short by awake or stop, and that its return value
 * tells the two apart: true after a stop, false after an awake or a timeout. One test uses a
 * running thread, the other calls the sleep directly on an object that was never started.
 */
#include <dunlib/terminatingthread.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace Dunlib400;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Sleeps a minute at a time with the stop alarm; records how each sleep ended.
class Sleeper : public TerminatingThread {
 public:
  Sleeper() : TerminatingThread("TestSleeper") {}
  void run() override {
    for (;;) {
      sleeping.store(true);
      bool stopped = sleep_with_stop_alarm(60s);
      sleeping.store(false);
      if (stopped) break;
      wakeUps.fetch_add(1);
    }
  }
  std::atomic<bool> sleeping{false};
  std::atomic<int> wakeUps{0};
};

bool WaitFor(const std::atomic<bool>& flag, bool value) {
  // The deadline turns a lost wake-up into a failed test instead of a hang.
  const auto until = Clock::now() + 10s;
  while (flag.load() != value && Clock::now() < until) std::this_thread::yield();
  return flag.load() == value;
}

}  // namespace

TEST(TerminatingThread, StopAndAwakeEndTheSleepAtOnce) {
  JTCHandleT<Sleeper> sleeper(new Sleeper);
  sleeper->start();
  ASSERT_TRUE(WaitFor(sleeper->sleeping, true));
  sleeper->awake();
  const auto deadline = Clock::now() + 10s;
  while (sleeper->wakeUps.load() == 0 && Clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(sleeper->wakeUps.load(), 1);
  EXPECT_FALSE(sleeper->isStopped());

  // The counter rises only after the flag was cleared, so a true flag here belongs to the second
  // sleep.
  ASSERT_TRUE(WaitFor(sleeper->sleeping, true));
  const auto stoppedAt = Clock::now();
  sleeper->stop();
  ASSERT_TRUE(sleeper->join(10s));
  EXPECT_LT(Clock::now() - stoppedAt, 5s);
  EXPECT_TRUE(sleeper->isStopped());
}

TEST(TerminatingThread, SleepAfterStopOrAwakeReturnsAtOnce) {
  JTCHandleT<TerminatingThread> thread(new TerminatingThread("TestIdle"));
  const auto began = Clock::now();
  EXPECT_FALSE(thread->sleep_with_stop_alarm(1ms));
  // An awake that comes before the sleep is kept and ends the next one at once.
  thread->awake();
  EXPECT_FALSE(thread->sleep_with_stop_alarm(60s));
  thread->stop();
  EXPECT_TRUE(thread->sleep_with_stop_alarm(60s));
  // A stop is lasting: later sleeps report it again, even with no time to wait.
  EXPECT_TRUE(thread->sleep_with_stop_alarm(0ms));
  EXPECT_LT(Clock::now() - began, 5s);
}
