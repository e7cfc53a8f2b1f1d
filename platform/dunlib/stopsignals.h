#ifndef DUNLIB_STOPSIGNALS_H
#define DUNLIB_STOPSIGNALS_H

// StopSignalThread: a thread of its own waits for SIGTERM or SIGINT and runs
// onStop once, on that thread, for the first of them: a program's clean stop
// outside any signal handler. The constructor blocks both signals in the
// calling thread, so build it before the program starts other threads (they
// inherit the mask); signals after the first stay pending. The destructor
// ends the thread without running onStop.
//
//   const Dunlib400::StopSignalThread stopSignals([server] { server->RequestKill(); });

#include <atomic>
#include <functional>
#include <thread>

namespace Dunlib400 {

class StopSignalThread {
 public:
  explicit StopSignalThread(std::function<void()> onStop);
  ~StopSignalThread();
  StopSignalThread(const StopSignalThread&) = delete;
  StopSignalThread& operator=(const StopSignalThread&) = delete;

 private:
  void Wait();

  std::function<void()> onStop_;
  std::atomic<bool> closing_{false};
  std::thread thread_;
};

}  // namespace Dunlib400

#endif
