#ifndef ZEPFRAMEWORK_WAITINGQUEUE_H
#define ZEPFRAMEWORK_WAITINGQUEUE_H

// The requests of an MRWLock that have to wait.
//
// WaitingQueueElement: one waiting request of one thread. Its ticket orders
// it against every other waiting request of the lock (smaller is earlier).
// `granted` is set once, by the thread that grants it, and read by the
// waiting thread while it spins; `cancelled` marks a request that gave up.
// Both are never cleared. The waiting thread sleeps on `wakeUp` under the
// lock's queue mutex.
//
// WaitingQueue: the requests of one mode, oldest first, with the count of
// cancelled entries still in it. A cancelled entry stays, inert, until it
// reaches the front (firstLive, removeFirstLive), the back (removeLastLive)
// or the purge rule drops it: every operation first purges when more than 20
// entries, or more than half of them (length / 2), are cancelled. So
// cancelling is constant time and the queue stays short under time-outs.
//
// Not thread-safe: the owning lock guards both queues with its queue mutex.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>

#include <dunlib/refcount.h>

namespace Zeplibhelper400 {

enum class LockMode : int32_t { Read = 1, Write = 2 };

class WaitingQueueElement : public Dunlib400::CRefCount {
 public:
  WaitingQueueElement(int64_t ticket, LockMode mode) noexcept : ticket(ticket), mode(mode) {}

  int64_t ticket;  // drawn when the request joins its queue
  const LockMode mode;
  std::atomic<bool> granted{false};
  bool cancelled = false;
  std::condition_variable wakeUp;

 private:
  ~WaitingQueueElement() override = default;
};

class WaitingQueue {
 public:
  using ElementPtr = Dunlib400::CSmartRefCountPtr<WaitingQueueElement>;

  // Purge limits: more than PURGE_ABSOLUTE cancelled entries, or more than
  // half the length.
  static constexpr int32_t PURGE_ABSOLUTE = 20;

  void pushBack(ElementPtr element);
  // The oldest live request, or null; cancelled entries before it are dropped.
  WaitingQueueElement* firstLive();
  // Remove and return the oldest / newest live request (null when none);
  // cancelled entries passed on the way are dropped.
  ElementPtr removeFirstLive();
  ElementPtr removeLastLive();
  // Marks a queued request cancelled and counts it.
  void cancel(WaitingQueueElement& element);

  size_t size() const { return m_entries.size(); }
  int32_t cancelledCount() const { return m_cancelled; }

 private:
  void purge();
  void dropCancelledFront();

  std::deque<ElementPtr> m_entries;
  int32_t m_cancelled = 0;
};

}  // namespace Zeplibhelper400

#endif
