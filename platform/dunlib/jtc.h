#ifndef DUNLIB_JTC_H
#define DUNLIB_JTC_H

// Stand-ins for the ORB vendor's thread library, over the standard library.
//   JTCMutex: plain mutex; JTCRecursiveMutex: re-entrant.
//   JTCMonitor: a mutex with a condition (lock, unlock, wait, notify);
//   wait() and notify() require the caller to hold the monitor.
//   JTCSynchronized: holds a mutex or monitor for a scope.
// Threads and their handles are in jtcthread.h, thread-specific storage in
// jtctss.h; this header brings in both.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "dunlib/jtcthread.h"
#include "dunlib/jtctss.h"

namespace Dunlib400 {

class JTCMutex {
 public:
  void lock() { m_.lock(); }
  void unlock() { m_.unlock(); }
  bool trylock() { return m_.try_lock(); }

 private:
  std::mutex m_;
};

class JTCRecursiveMutex {
 public:
  void lock() { m_.lock(); }
  void unlock() { m_.unlock(); }
  bool trylock() { return m_.try_lock(); }

 private:
  std::recursive_mutex m_;
};

class JTCMonitor {
 public:
  void lock() { m_.lock(); }
  void unlock() { m_.unlock(); }
  void wait() {
    std::unique_lock<std::mutex> held(m_, std::adopt_lock);
    cv_.wait(held);
    held.release();
  }
  // False when the time ran out.
  bool wait(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> held(m_, std::adopt_lock);
    bool notified = cv_.wait_for(held, timeout) == std::cv_status::no_timeout;
    held.release();
    return notified;
  }
  void notify() { cv_.notify_one(); }
  void notifyAll() { cv_.notify_all(); }

 private:
  std::mutex m_;
  std::condition_variable cv_;
};

template <class Lockable>
class JTCSynchronized {
 public:
  explicit JTCSynchronized(Lockable& l) : l_(l) { l_.lock(); }
  ~JTCSynchronized() { l_.unlock(); }
  JTCSynchronized(const JTCSynchronized&) = delete;
  JTCSynchronized& operator=(const JTCSynchronized&) = delete;

 private:
  Lockable& l_;
};

}  // namespace Dunlib400

#endif
