#ifndef ZEP_BENCH_ALLOCATIONCOUNTER_H
#define ZEP_BENCH_ALLOCATIONCOUNTER_H

// Counts the heap allocations of the whole process: the benchmark program
// replaces the global operator new, so the libraries' allocations count too.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace zepbench {

// Allocations made by any thread since the process started.
uint64_t AllocationCount() noexcept;

// Counts the allocations of a timed loop and reports them per item.
class AllocationsPerItem {
 public:
  AllocationsPerItem() : start_(AllocationCount()) {}
  // Sets the counter "allocs/item" to the allocations since construction
  // divided by `items`.
  void Report(benchmark::State& state, int64_t items) const;

 private:
  uint64_t start_;
};

}  // namespace zepbench

#endif
