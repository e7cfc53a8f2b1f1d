#ifndef ZEPLIBHELPER_SPINLOCK_H
#define ZEPLIBHELPER_SPINLOCK_H

// SpinLock: a lock for very short critical sections that must not block in
// the kernel (one decode of a nested bag, one creation of a singleton).
// Not re-entrant. acquire() spins with a processor pause for at most the spin
// count plus one pauses, leaving early when the word reads free, then yields
// the processor once and tries again. The default count of 100 becomes 1 on a
// one-processor machine; any other count is kept as given.
//
//   static SpinLock lock;
//   { SpinLockGuard hold(lock); ... }

#include <cstdint>

#include <dunlib/sync.h>

namespace Zeplibhelper400 {

class SpinLock {
 public:
  static constexpr uint32_t DEFAULT_SPIN_COUNT = 100;

  explicit SpinLock(uint32_t spinCount = DEFAULT_SPIN_COUNT);
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void acquire() noexcept;
  void release() noexcept;
  uint32_t spinCount() const noexcept { return spinCount_; }

 private:
  Dunlib400::SInterlockedBase word_;
  uint32_t spinCount_;
};

class SpinLockGuard {
 public:
  explicit SpinLockGuard(SpinLock& lock) noexcept : lock_(lock) { lock_.acquire(); }
  ~SpinLockGuard() { lock_.release(); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  SpinLock& lock_;
};

}  // namespace Zeplibhelper400

#endif
