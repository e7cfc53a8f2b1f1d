#ifndef ZEPFRAMEWORK_FAILEDPROBES_H
#define ZEPFRAMEWORK_FAILEDPROBES_H

// The servers (by factory IOR) that failed a call or a probe during the
// calling thread's re-validation, so that the builds of that re-validation
// do not probe them again: a hung server costs one probe per re-validation.
// A scope opens the record; scopes nest and the outermost one clears it.
// Outside a scope nothing is recorded and nothing is skipped.
//
//   detail::FailedProbesScope scope;          // ManagedService::reValidate
//   detail::FailedProbesScope::add(ior);      // a failed server's bags
//   if (detail::FailedProbesScope::contains(ior)) ...  // not asked again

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
};

}  // namespace Zeplibhelper400::detail

#endif
