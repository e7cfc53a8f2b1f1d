/*
 * Two flags under one mutex drive the sleep: stopped_ stays set once raised, while awoken_ is
 * consumed by the sleep it ends.
 */
#include "dunlib/terminatingthread.h"

namespace Dunlib400 {

bool TerminatingThread::isStopped() const {
  std::lock_guard<std::mutex> held(mutex_);
  return stopped_;
}

void TerminatingThread::stop() {
  std::lock_guard<std::mutex> held(mutex_);
  stopped_ = true;
  alarm_.notify_all();
}

void TerminatingThread::awake() {
  std::lock_guard<std::mutex> held(mutex_);
  awoken_ = true;
  alarm_.notify_all();
}

bool TerminatingThread::sleep_with_stop_alarm(std::chrono::milliseconds span) {
  std::unique_lock<std::mutex> held(mutex_);
  // The predicate is tested before waiting, so an earlier stop or awake is not lost.
  alarm_.wait_for(held, span, [this] { return stopped_ || awoken_; });
  awoken_ = false;
  return stopped_;
}

}  // namespace Dunlib400
