#ifndef ZEPFRAMEWORK_MRWLOCK_H
#define ZEPFRAMEWORK_MRWLOCK_H

// MRWLock: the framework's multi-reader, single-writer lock. The service
// manager, the session pool and every session own one; their lock,
// lockModify and releaseLock wrap it.
//
// - First come, first served between the modes: no request overtakes an
//   earlier request of the other mode, so a writer never starves behind a
//   stream of readers; readers that queued between two writers enter together.
// - Recursive per thread: a holder may take the lock again in either mode,
//   except that a read hold never becomes a write hold (writeLock throws
//   UPGRADE_NOT_SUPPORTED and the hold stays as it was). A holder's re-entry
//   is granted at once, even while others wait.
// - downgrade() turns a write hold into a read hold of the same depth.
// - Time-outs in milliseconds: -1 waits without limit, 0 tries once, a
//   positive value waits at most that long (on a monotonic clock, from the
//   moment the request queued); below -1 throws INVALID_WAIT_TIME. A request
//   that gives up returns false and leaves nothing that blocks others.
// - unlock() releases one level of the calling thread's hold.
//
// While no request waits, taking and releasing cost one atomic operation on
// the lock and one look-up in the calling thread's own record of holds;
// requests that have to wait queue with a ticket and are woken one by one
// when they may enter. Any thread may call any operation; a lock must not be
// destroyed while it is held or waited for.
//
//   MRWLock lock;
//   if (lock.writeLock(100)) {   // at most 100 ms
//     ...
//     lock.unlock();
//   }

#include <atomic>
#include <cstdint>
#include <mutex>

#include "synchronizationexception.h"
#include "waitingqueue.h"

namespace Zeplibhelper400 {

class MRWLock {
 public:
  static constexpr int32_t WAIT_FOREVER = -1;
  static constexpr int32_t TRY_ONCE = 0;

  MRWLock() = default;
  ~MRWLock() = default;
  MRWLock(const MRWLock&) = delete;
  MRWLock& operator=(const MRWLock&) = delete;

  // True when granted, false when the time ran out or the try failed.
  bool readLock(int32_t timeoutMs = WAIT_FOREVER);
  bool writeLock(int32_t timeoutMs = WAIT_FOREVER);
  void unlock();
  // Always true; a read hold stays as it is.
  bool downgrade();
  // Always throws UPGRADE_NOT_SUPPORTED.
  [[noreturn]] void upgrade(int32_t timeoutMs = WAIT_FOREVER);
  // The levels the calling thread holds (0: none); writing tells the mode.
  int32_t heldLevels(bool& writing) const;

 private:
  bool acquireQueued(LockMode mode, int32_t timeoutMs);
  void grantWaiting();
  WaitingQueue& queueOf(LockMode mode) { return mode == LockMode::Read ? m_readers : m_writers; }

  friend struct MRWLockTestPeer;  // reads the queues in tests

  // The state word: a writer holds, some request waits, and the number of
  // threads holding for reading.
  static constexpr uint64_t WRITER = 1;
  static constexpr uint64_t WAITING = 2;
  static constexpr uint64_t ONE_READER = 4;
  std::atomic<uint64_t> m_state{0};

  // Guards the queues and the ticket counter; WAITING changes only under it.
  std::mutex m_queueMutex;
  WaitingQueue m_writers;
  WaitingQueue m_readers;
  int64_t m_nextTicket = 0;
};

}  // namespace Zeplibhelper400

#endif
