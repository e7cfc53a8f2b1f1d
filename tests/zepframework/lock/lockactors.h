#ifndef ZEPTEST_LOCKACTORS_H
#define ZEPTEST_LOCKACTORS_H

// Scripted threads for MRWLock tests. An Actor runs the calls it is given, in
// order, on a thread of its own; each call's Outcome arrives in a future.
// MRWLockTestPeer counts a lock's waiting requests, so that a test can wait,
// with a bound, until a call has queued.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "../../../libs/cpp/zepframework/lock/mrwlock.h"
#include "support/widetext.h"

namespace Zeplibhelper400 {

struct MRWLockTestPeer {
  static size_t Waiting(MRWLock& lock) {
    std::lock_guard<std::mutex> queued(lock.m_queueMutex);
    return Live(lock.m_readers) + Live(lock.m_writers);
  }

 private:
  static size_t Live(const WaitingQueue& queue) { return queue.size() - static_cast<size_t>(queue.cancelledCount()); }
};

}  // namespace Zeplibhelper400

namespace ZepTest {

constexpr std::chrono::seconds kStepBound{5};

// What a lock call did: returned true or false, or threw.
struct Outcome {
  enum Kind { TRUE, FALSE, THROWN } kind;
  int code = -1;
  std::string text;

  static Outcome Returned(bool value) { return {value ? TRUE : FALSE, -1, {}}; }
  friend bool operator==(const Outcome& a, const Outcome& b) {
    return a.kind == b.kind && a.code == b.code && a.text == b.text;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  if (o.kind == Outcome::THROWN) return out << "threw " << o.code << " \"" << o.text << '"';
  return out << (o.kind == Outcome::TRUE ? "true" : "false");
}

inline Outcome Run(const std::function<bool()>& call) {
  try {
    return Outcome::Returned(call());
  } catch (const Zeplibhelper400::SynchronizationException& e) {
    return {Outcome::THROWN, static_cast<int>(e.getCode()), Narrow(e.getText())};
  }
}

class Actor {
 public:
  Actor() : thread_([this] { Loop(); }) {}
  // A call that never returns would hang the test: report it and end the
  // process instead.
  ~Actor() {
    std::unique_lock<std::mutex> guard(mutex_);
    stopping_ = true;
    ready_.notify_one();
    if (!ready_.wait_for(guard, kStepBound, [this] { return finished_; })) {
      ADD_FAILURE() << "a scripted thread is still inside a lock call";
      std::fflush(nullptr);
      std::_Exit(1);
    }
    guard.unlock();
    thread_.join();
  }
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;

  std::future<Outcome> Start(std::function<bool()> call) {
    std::packaged_task<Outcome()> task([call = std::move(call)] { return Run(call); });
    std::future<Outcome> result = task.get_future();
    {
      std::lock_guard<std::mutex> guard(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
    return result;
  }

 private:
  void Loop() {
    for (;;) {
      std::packaged_task<Outcome()> task;
      {
        std::unique_lock<std::mutex> guard(mutex_);
        ready_.wait(guard, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) {
          finished_ = true;
          ready_.notify_all();
          return;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::packaged_task<Outcome()>> tasks_;
  bool stopping_ = false;
  bool finished_ = false;
  std::thread thread_;
};

// Waits, with kStepBound, until `lock` has `count` waiting requests.
inline bool WaitForWaiting(Zeplibhelper400::MRWLock& lock, size_t count) {
  const auto end = std::chrono::steady_clock::now() + kStepBound;
  while (Zeplibhelper400::MRWLockTestPeer::Waiting(lock) != count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace ZepTest

#endif
