// ManagedSessions::pulse with no pass due, as every proxied call runs it,
// beside an uncontended std::mutex lock and unlock, at 1 and 8 threads.

#include <benchmark/benchmark.h>

#include <mutex>

#include "../libs/cpp/zepframework/sessions/managedsessions.h"
#include "support/testservicemgr.h"

namespace {

Zeplibhelper400::ManagedSessions& Pool() {
  static auto manager = Dunlib400::MakeRefCounted<ZepTest::TestServiceMgr>();
  return manager->sessions();
}

void PulseNothingDue(benchmark::State& state) {
  Zeplibhelper400::ManagedSessions& pool = Pool();
  for (auto _ : state) pool.pulse();
}
BENCHMARK(PulseNothingDue)->Threads(1)->Threads(8)->UseRealTime();

// Each thread its own mutex: the cost of one critical section without contention.
void UncontendedMutex(benchmark::State& state) {
  std::mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    benchmark::ClobberMemory();
    mutex.unlock();
  }
}
BENCHMARK(UncontendedMutex)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
