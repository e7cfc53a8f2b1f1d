#ifndef DUNLIB_SYSTEM_H
#define DUNLIB_SYSTEM_H

// Facts about the machine and the process.

#include <cstdint>

namespace Dunlib400 {

class SSystem {
 public:
  // Processors available to this process (at least 1), as counted at the
  // first call: the count is asked of the system once per process.
  static uint32_t NumberOfCPUs();
  // Tests pretend another count; 0 restores the machine's.
  static void OverrideNumberOfCPUsForTesting(uint32_t count);
};

class CSIProcess {
 public:
  static uint32_t GetCurrentProcessID();
  static uint64_t GetCurrentThreadID();
};

}  // namespace Dunlib400

#endif
