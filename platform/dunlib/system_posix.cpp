/*
 * Answers processor count, process id and thread id from Linux calls; a nonzero test override wins
 * over the cached count.
 */
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "dunlib/system.h"

namespace Dunlib400 {
namespace {

std::atomic<uint32_t> g_cpuOverride{0};

uint32_t CountCPUs() {
  cpu_set_t set;
  // The affinity mask leaves out CPUs this process may not run on; sysconf, which ignores that
  // limit, is the fallback.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<uint32_t>(n);
  }
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<uint32_t>(n) : 1;
}

}  // namespace

uint32_t SSystem::NumberOfCPUs() {
  // Tested ahead of the cached count, so an override also works after the first call.
  if (uint32_t forced = g_cpuOverride.load(std::memory_order_relaxed)) return forced;
  static const uint32_t counted = CountCPUs();
  return counted;
}

void SSystem::OverrideNumberOfCPUsForTesting(uint32_t count) { g_cpuOverride.store(count); }

uint32_t CSIProcess::GetCurrentProcessID() { return static_cast<uint32_t>(getpid()); }

uint64_t CSIProcess::GetCurrentThreadID() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

}  // namespace Dunlib400
