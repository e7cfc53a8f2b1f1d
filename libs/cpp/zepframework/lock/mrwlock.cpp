#include "mrwlock.h"

#include <chrono>
#include <new>
#include <vector>

#include <dunlib/sync.h>

namespace Zeplibhelper400 {

namespace {

// What the calling thread holds of one lock. A thread has a record only
// while it holds the lock; only the thread itself reads or changes it.
struct Hold {
  const MRWLock* lock;
  int32_t count;
  LockMode mode;
};

// The calling thread's records: a few in a plain thread-local table, which
// needs no set-up, and the rest, rarely, in a vector that holds records only
// while the table is full. Each lock operation looks its thread's table up
// once (mine()).
class ThreadHolds {
 public:
  // Out of line: its caller keeps the address rather than asking the
  // thread-local storage for it again at each use.
  [[gnu::noinline]] static ThreadHolds& mine() { return t_holds; }

  Hold* find(const MRWLock* lock) {
    for (uint32_t i = 0; i < m_used; ++i)
      if (m_table[i].lock == lock) return &m_table[i];
    if (m_used < kTableSize) return nullptr;
    for (Hold& hold : overflow())
      if (hold.lock == lock) return &hold;
    return nullptr;
  }
  // Room for one more record; only this may fail (std::bad_alloc).
  void reserve() {
    if (m_used < kTableSize) return;
    std::vector<Hold>& more = overflow();
    more.reserve(more.size() + 1);
  }
  void add(const Hold& hold) {
    if (m_used < kTableSize)
      m_table[m_used++] = hold;
    else
      overflow().push_back(hold);
  }
  void drop(Hold* hold) {
    if (hold < m_table || hold >= m_table + kTableSize) {
      *hold = overflow().back();
      overflow().pop_back();
      return;
    }
    *hold = m_table[--m_used];
    if (m_used == kTableSize - 1 && !overflow().empty()) {
      m_table[m_used++] = overflow().back();
      overflow().pop_back();
    }
  }

 private:
  static constexpr uint32_t kTableSize = 8;
  // Out of line, so that the table's paths look only their own record up.
  [[gnu::noinline]] static std::vector<Hold>& overflow() {
    static thread_local std::vector<Hold> more;
    return more;
  }
  static thread_local ThreadHolds t_holds;

  Hold m_table[kTableSize];
  uint32_t m_used;
};

thread_local ThreadHolds ThreadHolds::t_holds;

SynchronizationException OutOfMemory() {
  return SynchronizationException(SynchronizationException::OUT_OF_MEMORY, u"Out of memory");
}

// Room for one more record before the lock is taken, so that recording a
// grant cannot fail.
void ReserveHold(ThreadHolds& holds) {
  try {
    holds.reserve();
  } catch (const std::bad_alloc&) {
    throw OutOfMemory();
  }
}

SynchronizationException NotHolding() {
  return SynchronizationException(SynchronizationException::NOT_HOLDING, u"Not holding a lock");
}

// Holds are short: a queued request first watches its grant, pausing the
// processor, then giving it up, before it sleeps.
constexpr int kPausesBeforeSleeping = 100;
constexpr int kYieldsBeforeSleeping = 200;

}  // namespace

bool MRWLock::readLock(int32_t timeoutMs) {
  if (timeoutMs < WAIT_FOREVER)
    throw SynchronizationException(SynchronizationException::INVALID_WAIT_TIME, u"invalid waiting time");
  ThreadHolds& holds = ThreadHolds::mine();
  if (Hold* held = holds.find(this)) {
    ++held->count;
    return true;
  }
  ReserveHold(holds);
  uint64_t state = m_state.load(std::memory_order_relaxed);
  bool entered = false;
  while (!entered && (state & (WRITER | WAITING)) == 0)
    entered = m_state.compare_exchange_weak(state, state + ONE_READER, std::memory_order_acquire,
                                            std::memory_order_relaxed);
  if (!entered && !acquireQueued(LockMode::Read, timeoutMs)) return false;
  holds.add({this, 1, LockMode::Read});
  return true;
}

bool MRWLock::writeLock(int32_t timeoutMs) {
  if (timeoutMs < WAIT_FOREVER)
    throw SynchronizationException(SynchronizationException::INVALID_WAIT_TIME, u"Invalid wait time");
  ThreadHolds& holds = ThreadHolds::mine();
  if (Hold* held = holds.find(this)) {
    if (held->mode == LockMode::Read)
      throw SynchronizationException(SynchronizationException::UPGRADE_NOT_SUPPORTED,
                                     u"upgrade to write lock is not supported");
    ++held->count;
    return true;
  }
  ReserveHold(holds);
  uint64_t free = 0;
  const bool entered = m_state.compare_exchange_strong(free, WRITER, std::memory_order_acquire,
                                                       std::memory_order_relaxed);
  if (!entered && !acquireQueued(LockMode::Write, timeoutMs)) return false;
  holds.add({this, 1, LockMode::Write});
  return true;
}

bool MRWLock::acquireQueued(LockMode mode, int32_t timeoutMs) {
  std::unique_lock<std::mutex> queued(m_queueMutex, std::defer_lock);
  WaitingQueue::ElementPtr request;
  try {
    request = Dunlib400::MakeRefCounted<WaitingQueueElement>(0, mode);
    queued.lock();
    request->ticket = m_nextTicket++;
    queueOf(mode).pushBack(request);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  m_state.fetch_or(WAITING);
  grantWaiting();
  if (request->granted.load(std::memory_order_relaxed)) return true;
  if (timeoutMs == TRY_ONCE) {
    queueOf(mode).removeLastLive();
    grantWaiting();
    return false;
  }

  queued.unlock();
  for (int spin = 0; spin < kPausesBeforeSleeping + kYieldsBeforeSleeping; ++spin) {
    if (request->granted.load(std::memory_order_acquire)) return true;
    if (spin < kPausesBeforeSleeping)
      Dunlib400::CpuRelax();
    else
      Dunlib400::YieldProcessor();
  }
  queued.lock();
  while (!request->granted.load(std::memory_order_relaxed)) {
    if (timeoutMs == WAIT_FOREVER) {
      request->wakeUp.wait(queued);
    } else if (std::chrono::steady_clock::now() < deadline) {
      request->wakeUp.wait_until(queued, deadline);
    } else {
      queueOf(mode).cancel(*request);
      grantWaiting();
      return false;
    }
  }
  return true;
}

// Grants the oldest waiting requests while they may enter: a writer when
// nobody holds, readers while no writer holds. Clears WAITING when nothing
// waits any more. Called under the queue mutex by whoever may have made a
// waiting request grantable.
void MRWLock::grantWaiting() {
  for (;;) {
    WaitingQueueElement* reader = m_readers.firstLive();
    WaitingQueueElement* writer = m_writers.firstLive();
    if (!reader && !writer) {
      m_state.fetch_and(~WAITING);
      return;
    }
    const LockMode next = reader && (!writer || reader->ticket < writer->ticket) ? LockMode::Read : LockMode::Write;
    uint64_t state = m_state.load();
    if (next == LockMode::Read) {
      do {
        if (state & WRITER) return;
      } while (!m_state.compare_exchange_weak(state, state + ONE_READER));
    } else {
      do {
        if (state != WAITING) return;
      } while (!m_state.compare_exchange_weak(state, state | WRITER));
    }
    WaitingQueue::ElementPtr granted = queueOf(next).removeFirstLive();
    granted->granted.store(true, std::memory_order_release);
    granted->wakeUp.notify_one();
  }
}

void MRWLock::unlock() {
  ThreadHolds& holds = ThreadHolds::mine();
  Hold* held = holds.find(this);
  if (!held) throw NotHolding();
  if (--held->count > 0) return;
  const uint64_t released = held->mode == LockMode::Write ? WRITER : ONE_READER;
  holds.drop(held);
  if (m_state.fetch_sub(released, std::memory_order_release) - released == WAITING) {
    std::lock_guard<std::mutex> queued(m_queueMutex);
    grantWaiting();
  }
}

bool MRWLock::downgrade() {
  Hold* held = ThreadHolds::mine().find(this);
  if (!held) throw NotHolding();
  if (held->mode == LockMode::Read) return true;
  held->mode = LockMode::Read;
  // WRITER is set, so adding ONE_READER - WRITER clears it and counts a reader.
  if (m_state.fetch_add(ONE_READER - WRITER, std::memory_order_acq_rel) & WAITING) {
    std::lock_guard<std::mutex> queued(m_queueMutex);
    grantWaiting();
  }
  return true;
}

int32_t MRWLock::heldLevels(bool& writing) const {
  const Hold* held = ThreadHolds::mine().find(this);
  writing = held && held->mode == LockMode::Write;
  return held ? held->count : 0;
}

void MRWLock::upgrade(int32_t) {
  throw SynchronizationException(SynchronizationException::UPGRADE_NOT_SUPPORTED, u"Upgrade is not supported");
}

}  // namespace Zeplibhelper400
