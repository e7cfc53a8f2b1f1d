/*
 * Turns SIGTERM and SIGINT into a plain call on a waiting thread, with closing_ telling a real
 * stop from the destructor's own wake-up.
 */
#include "dunlib/stopsignals.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace Dunlib400 {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

StopSignalThread::StopSignalThread(std::function<void()> onStop) : onStop_(std::move(onStop)) {
  const sigset_t set = StopSignals();
  // Blocking comes before the thread starts, so that it inherits the mask sigwait relies on.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  thread_ = std::thread([this] { Wait(); });
}

StopSignalThread::~StopSignalThread() {
  // Set before the signal is sent, so Wait skips onStop_.
  closing_ = true;
  pthread_kill(thread_.native_handle(), SIGTERM);  // the waiting thread takes it; nothing else sees it
  thread_.join();
}

void StopSignalThread::Wait() {
  const sigset_t set = StopSignals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  if (!closing_) onStop_();
}

}  // namespace Dunlib400
