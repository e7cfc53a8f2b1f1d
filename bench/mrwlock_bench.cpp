// MRWLock beside std::shared_mutex on read-mostly work: one write in a
// hundred, a short critical section (read or bump four counters), at 1, 4
// and 8 threads sharing one lock; and a holder's uncontended re-entry.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <shared_mutex>

#include "../libs/cpp/zepframework/lock/mrwlock.h"

namespace {

using Zeplibhelper400::MRWLock;

struct SharedMutexLock {
  std::shared_mutex mutex;
  void read() { mutex.lock_shared(); }
  void write() { mutex.lock(); }
  void releaseRead() { mutex.unlock_shared(); }
  void releaseWrite() { mutex.unlock(); }
};

struct MRWLockLock {
  MRWLock lock;
  void read() { lock.readLock(); }
  void write() { lock.writeLock(); }
  void releaseRead() { lock.unlock(); }
  void releaseWrite() { lock.unlock(); }
};

template <class Lock>
struct Shared {
  Lock lock;
  int64_t counters[4] = {0, 0, 0, 0};
};

template <class Lock>
Shared<Lock>& SharedState() {
  static Shared<Lock> shared;
  return shared;
}

template <class Lock>
void BM_ReadMostly(benchmark::State& state) {
  Shared<Lock>& shared = SharedState<Lock>();
  uint32_t step = static_cast<uint32_t>(state.thread_index()) * 37;
  for (auto _ : state) {
    if (++step % 100 == 0) {
      shared.lock.write();
      for (int64_t& c : shared.counters) ++c;
      shared.lock.releaseWrite();
    } else {
      shared.lock.read();
      int64_t sum = 0;
      for (int64_t c : shared.counters) sum += c;
      benchmark::DoNotOptimize(sum);
      shared.lock.releaseRead();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_ReadMostly, MRWLockLock)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ReadMostly, SharedMutexLock)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

// A thread that holds the read lock takes it again and gives the level back.
void BM_MRWLockReentry(benchmark::State& state) {
  MRWLock lock;
  lock.readLock();
  for (auto _ : state) {
    lock.readLock();
    lock.unlock();
  }
  lock.unlock();
}
BENCHMARK(BM_MRWLockReentry);

// For scale: an uncontended shared lock and unlock of std::shared_mutex.
void BM_SharedMutexUncontended(benchmark::State& state) {
  std::shared_mutex mutex;
  for (auto _ : state) {
    mutex.lock_shared();
    mutex.unlock_shared();
  }
}
BENCHMARK(BM_SharedMutexUncontended);

}  // namespace
