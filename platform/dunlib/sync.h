#ifndef DUNLIB_SYNC_H
#define DUNLIB_SYNC_H

// Locks and interlocked primitives.
//   CS_Wrapper: a re-entrant critical section; CS_Lock takes it for a scope.
//   SInterlockedBase: a lock word (0 free, 1 taken) with acquire/release
//   semantics, the building block of SpinLock.
//   SInterlockedInt32s: interlocked 32-bit arithmetic.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Dunlib400 {

class CS_Wrapper {
 public:
  CS_Wrapper() = default;
  CS_Wrapper(const CS_Wrapper&) = delete;
  CS_Wrapper& operator=(const CS_Wrapper&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  // Standard Lockable names, so std::lock_guard and std::unique_lock work too.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  std::recursive_mutex mutex_;
};

class CS_Lock {
 public:
  explicit CS_Lock(CS_Wrapper& cs) : cs_(cs) { cs_.Enter(); }
  ~CS_Lock() { cs_.Leave(); }
  CS_Lock(const CS_Lock&) = delete;
  CS_Lock& operator=(const CS_Lock&) = delete;

 private:
  CS_Wrapper& cs_;
};

class SInterlockedBase {
 public:
  static constexpr uint32_t FREE = 0;
  static constexpr uint32_t TAKEN = 1;

  SInterlockedBase() noexcept = default;
  void initialise() noexcept { word_.store(FREE, std::memory_order_relaxed); }
  // True when this call changed the word from free to taken.
  bool acquire() noexcept { return word_.exchange(TAKEN, std::memory_order_acquire) == FREE; }
  void release() noexcept { word_.store(FREE, std::memory_order_release); }
  uint32_t exchange(uint32_t value) noexcept { return word_.exchange(value, std::memory_order_acq_rel); }
  uint32_t read() const noexcept { return word_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> word_{FREE};
};

struct SInterlockedInt32s {
  // Both return the value before the change.
  static int32_t SInterlockedExchange(std::atomic<int32_t>& target, int32_t value) noexcept {
    return target.exchange(value, std::memory_order_acq_rel);
  }
  static int32_t SInterlockedExchangeAdd(std::atomic<int32_t>& target, int32_t add) noexcept {
    return target.fetch_add(add, std::memory_order_acq_rel);
  }
};

// A processor pause for spin loops, and giving up the rest of the time slice.
void CpuRelax() noexcept;
void YieldProcessor() noexcept;

}  // namespace Dunlib400

#endif
