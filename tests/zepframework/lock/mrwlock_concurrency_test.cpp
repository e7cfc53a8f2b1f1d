// MRWLock under many threads: writer fairness, and a stress run of every
// kind of request with a checked invariant (run it under ThreadSanitizer too).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "lockactors.h"

namespace Zeplibhelper400 {
namespace {

// Waits for every thread with one bound; a thread stuck in the lock ends the
// process with a failure instead of hanging the suite.
void JoinWithin(std::vector<std::future<void>>& done, std::vector<std::thread>& threads, std::chrono::seconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (std::future<void>& f : done) {
    if (f.wait_until(end) != std::future_status::ready) {
      ADD_FAILURE() << "a thread is still inside the lock after " << bound.count() << " s";
      std::fflush(nullptr);
      std::_Exit(1);
    }
  }
  for (std::thread& t : threads) t.join();
}

template <class Predicate>
bool WaitUntil(Predicate ready) {
  const auto end = std::chrono::steady_clock::now() + ZepTest::kStepBound;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// Eight readers keep overlapping holds; a writer queues. Every reader draws a
// sequence number before it asks; once the writer has queued, the number then
// current is the marker, and a reader whose number is at or above it asked
// after the writer: it must not enter before the writer has.
TEST(MRWLock, NoReaderThatAskedAfterAWaitingWriterEntersBeforeIt) {
  constexpr int kReaders = 8;
  MRWLock lock;
  std::atomic<int64_t> nextSequence{0};
  std::atomic<int64_t> marker{std::numeric_limits<int64_t>::max()};
  std::atomic<bool> writerEntered{false};
  std::atomic<bool> stop{false};
  std::atomic<int> overtaken{0};
  std::atomic<int> laterReadersIn{0};

  ASSERT_TRUE(lock.readLock());  // the lock is held throughout, so the writer must queue
  std::vector<std::promise<void>> finished(kReaders + 1);
  std::vector<std::future<void>> done;
  for (std::promise<void>& p : finished) done.push_back(p.get_future());
  std::vector<std::thread> threads;
  for (int i = 0; i < kReaders; ++i) {
    threads.emplace_back([&, i] {
      while (!stop.load()) {
        const int64_t sequence = nextSequence.fetch_add(1);
        lock.readLock();
        if (sequence >= marker.load()) ++(writerEntered.load() ? laterReadersIn : overtaken);
        for (int k = 0; k < 50; ++k) std::this_thread::yield();
        lock.unlock();
      }
      finished[i].set_value();
    });
  }
  threads.emplace_back([&] {
    lock.writeLock();
    writerEntered.store(true);
    lock.unlock();
    finished[kReaders].set_value();
  });

  // Only the writer can be the first to queue: the lock has no writer yet.
  ASSERT_TRUE(WaitUntil([&] { return MRWLockTestPeer::Waiting(lock) >= 1; }));
  marker.store(nextSequence.load());
  // Let a few readers ask behind the writer while the others still hold.
  ASSERT_TRUE(WaitUntil([&] { return MRWLockTestPeer::Waiting(lock) >= 4; }));
  lock.unlock();
  ASSERT_TRUE(WaitUntil([&] { return laterReadersIn.load() >= kReaders; }));
  stop.store(true);
  JoinWithin(done, threads, ZepTest::kStepBound);

  EXPECT_TRUE(writerEntered.load());
  EXPECT_EQ(overtaken.load(), 0);
}

// Mixed reads, writes, tries, time-outs, re-entries and downgrades on eight
// threads. A writer is always alone, the data written under the write lock is
// seen whole by readers, and every grant is released by the end.
TEST(MRWLock, StressKeepsWritersAloneAndCountsBalanced) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 1500;
  MRWLock lock;
  std::atomic<int> readersIn{0};
  std::atomic<int> writersIn{0};
  std::atomic<int64_t> grants{0};
  std::atomic<int64_t> releases{0};
  std::atomic<int> broken{0};
  int64_t guarded[2] = {0, 0};  // written under the write lock only; both halves always equal

  auto enteredForWriting = [&] {
    ++grants;
    if (writersIn.fetch_add(1) != 0 || readersIn.load() != 0) ++broken;
    ++guarded[0];
    ++guarded[1];
  };
  auto enteredForReading = [&] {
    ++grants;
    readersIn.fetch_add(1);
    if (writersIn.load() != 0) ++broken;
    if (guarded[0] != guarded[1]) ++broken;
  };
  auto leaving = [&](bool writing) {
    ++releases;
    (writing ? writersIn : readersIn).fetch_sub(1);
    lock.unlock();
  };

  std::vector<std::promise<void>> finished(kThreads);
  std::vector<std::future<void>> done;
  for (std::promise<void>& p : finished) done.push_back(p.get_future());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::minstd_rand random(static_cast<uint32_t>(t + 1));
      for (int round = 0; round < kRounds; ++round) {
        const uint32_t pick = random() % 100;
        const int32_t timeout = pick % 5 == 0 ? 0 : pick % 5 == 1 ? 1 : MRWLock::WAIT_FOREVER;
        if (pick < 80) {
          if (!lock.readLock(timeout)) continue;
          enteredForReading();
          if (pick % 3 == 0) {
            if (!lock.readLock(0)) ++broken;  // a holder's re-entry never waits
            lock.unlock();
          }
          if (pick % 7 == 0) std::this_thread::yield();
          leaving(false);
        } else {
          if (!lock.writeLock(timeout)) continue;
          enteredForWriting();
          if (pick % 2 == 0) {
            if (!lock.readLock(0)) ++broken;  // a read inside the write hold
            lock.unlock();
          }
          std::this_thread::yield();
          if (pick % 3 == 0) {
            readersIn.fetch_add(1);
            writersIn.fetch_sub(1);
            lock.downgrade();
            leaving(false);
          } else {
            leaving(true);
          }
        }
      }
      finished[t].set_value();
    });
  }
  JoinWithin(done, threads, std::chrono::seconds(60));

  EXPECT_EQ(broken.load(), 0);
  EXPECT_EQ(grants.load(), releases.load());
  EXPECT_EQ(readersIn.load(), 0);
  EXPECT_EQ(writersIn.load(), 0);
  EXPECT_EQ(MRWLockTestPeer::Waiting(lock), 0u);
  ASSERT_TRUE(lock.writeLock(0)) << "the lock is free when the run ends";
  lock.unlock();
}

}  // namespace
}  // namespace Zeplibhelper400
