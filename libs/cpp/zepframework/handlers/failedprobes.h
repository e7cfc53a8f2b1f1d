#ifndef ZEPFRAMEWORK_FAILEDPROBES_H
#define ZEPFRAMEWORK_FAILEDPROBES_H

// The servers (by factory IOR) that failed a call or a probe during the
// calling thread's re-validation, so that the builds of that re-validation
// do not probe them again: a hung server costs one probe per re-validation.
// The probes of one re-validation share P: after probes that timed out,
// the next gets what is left of P, and never less than P / 8, so that a
// re-validation that meets several hung servers still ends about P after
// its own stub calls. A scope opens the record; scopes nest and the
// outermost one clears it. Outside a scope nothing is recorded, nothing is
// skipped and every probe gets P.
//
//   detail::FailedProbesScope scope;          // ManagedService::reValidate
//   detail::FailedProbesScope::add(ior);      // a failed server's bags
//   if (detail::FailedProbesScope::contains(ior)) ...  // not asked again

#include <chrono>
#include <cstdint>

#include <omniORB4/CORBA.h>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

class FailedProbesScope {
 public:
  FailedProbesScope();
  ~FailedProbesScope();
  FailedProbesScope(const FailedProbesScope&) = delete;
  FailedProbesScope& operator=(const FailedProbesScope&) = delete;

  static void add(const Dunlib400::SWCharString& ior);
  static bool contains(const Dunlib400::SWCharString& ior);
  // The time-out of the next probe, in milliseconds, for a P of probeTimeout.
  static uint32_t nextTimeout(uint32_t probeTimeout);
  // A probe of the scope timed out after tookMs.
  static void timedOut(uint32_t tookMs);
};

// Runs probe(timeoutMs) with the scope's next time-out for a P of
// probeTimeout. A failure after half that time or more (a TIMEOUT, or the
// TRANSIENT of a connection that did not open within it) counts against
// the scope; every failure passes on.
template <class Probe>
void RunProbe(uint32_t probeTimeout, Probe&& probe) {
  const uint32_t timeout = FailedProbesScope::nextTimeout(probeTimeout);
  const auto start = std::chrono::steady_clock::now();
  try {
    probe(timeout);
  } catch (const CORBA::SystemException&) {
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (took.count() >= timeout / 2) FailedProbesScope::timedOut(static_cast<uint32_t>(took.count()));
    throw;
  }
}

}  // namespace Zeplibhelper400::detail

#endif
