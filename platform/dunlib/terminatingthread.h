#ifndef DUNLIB_TERMINATINGTHREAD_H
#define DUNLIB_TERMINATINGTHREAD_H

// TerminatingThread: a named thread that can be asked to stop. Its run()
// tests isStopped() and waits with sleep_with_stop_alarm(), which returns
// true at once when the thread is (or becomes) stopped and false when the
// time passed or awake() cut the sleep short. stop() is final.
//
//   class Rebind : public TerminatingThread {
//     void run() override {
//       while (!isStopped() && !tryOnce())
//         if (sleep_with_stop_alarm(std::chrono::milliseconds(5000))) break;
//     }
//   };

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "dunlib/jtcthread.h"

namespace Dunlib400 {

class TerminatingThread : public JTCThread {
 public:
  explicit TerminatingThread(std::string name) : JTCThread(std::move(name)) {}

  virtual bool isStopped() const;
  virtual void stop();
  // Ends the current (or the next) sleep early without stopping.
  virtual void awake();
  virtual bool sleep_with_stop_alarm(std::chrono::milliseconds span);

 private:
  mutable std::mutex mutex_;
  std::condition_variable alarm_;
  bool stopped_ = false;
  bool awoken_ = false;
};

}  // namespace Dunlib400

#endif
