/*
 * Keeps one record per thread of the open scopes, the IORs that failed and the time lost to
 * timed-out probes. The static methods touch the calling thread's record alone, so they need no
 * lock, and a probe run on another thread would not be counted.
 */
#include "failedprobes.h"

#include <algorithm>
#include <new>
#include <set>

namespace Zeplibhelper400::detail {

namespace {

struct ThreadRecord {
  int depth = 0;
  std::set<Dunlib400::SWCharString> failed;
  uint32_t timedOutMs = 0;  // what the scope's timed-out probes took
};

thread_local ThreadRecord t_record;

}  // namespace

FailedProbesScope::FailedProbesScope() { ++t_record.depth; }

FailedProbesScope::~FailedProbesScope() {
  if (--t_record.depth > 0) return;
  t_record.failed.clear();
  t_record.timedOutMs = 0;
}

// A record that cannot be made costs a probe more, nothing else.
void FailedProbesScope::add(const Dunlib400::SWCharString& ior) {
  if (t_record.depth == 0 || ior.isEmpty()) return;
  try {
    t_record.failed.insert(ior);
  } catch (const std::bad_alloc&) {
  }
}

uint32_t FailedProbesScope::nextTimeout(uint32_t probeTimeout) {
  if (t_record.depth == 0) return probeTimeout;
  // For a P of 800 the floor is 100: after 300 ms lost the next probe gets 500, after 750 it gets
  // 100, not 50. The comparison below comes before the subtraction because the unsigned difference
  // would wrap.
  const uint32_t floor = std::max<uint32_t>(probeTimeout / 8, 1);
  return t_record.timedOutMs >= probeTimeout ? floor : std::max(probeTimeout - t_record.timedOutMs, floor);
}

void FailedProbesScope::timedOut(uint32_t tookMs) {
  if (t_record.depth > 0) t_record.timedOutMs += tookMs;
}

bool FailedProbesScope::contains(const Dunlib400::SWCharString& ior) {
  return t_record.depth > 0 && t_record.failed.count(ior) != 0;
}

}  // namespace Zeplibhelper400::detail
