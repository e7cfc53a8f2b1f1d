/*
 * Eases a spinning thread: a CPU hint, which is empty on other architectures, or a scheduler
 * yield.
 */
#include <sched.h>

#include "dunlib/sync.h"

namespace Dunlib400 {

void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

void YieldProcessor() noexcept { sched_yield(); }

}  // namespace Dunlib400
