/*
 * Busy-waits on an interlocked word, pausing up to spinCount_ + 1 times between attempts and
 * yielding the processor if it is still taken; a single CPU cuts the default spin count to 1.
 */
#include <zeplibhelper/spinlock.h>

#include <dunlib/system.h>

namespace Zeplibhelper400 {

SpinLock::SpinLock(uint32_t spinCount)
    : spinCount_(spinCount == DEFAULT_SPIN_COUNT && Dunlib400::SSystem::NumberOfCPUs() == 1 ? 1 : spinCount) {}

void SpinLock::acquire() noexcept {
  while (!word_.acquire()) {
    for (uint32_t pause = 0; pause <= spinCount_ && word_.read() != Dunlib400::SInterlockedBase::FREE; ++pause)
      Dunlib400::CpuRelax();
    if (word_.read() != Dunlib400::SInterlockedBase::FREE) Dunlib400::YieldProcessor();
  }
}

void SpinLock::release() noexcept { word_.release(); }

}  // namespace Zeplibhelper400
