#ifndef DUNLIB_JTCTHREAD_H
#define DUNLIB_JTCTHREAD_H

// Threads of the thread library, over std::thread.
//
// JTCThread: a counted object whose run() is the thread's body. start() takes
// a reference for the running thread, so the object lives until run() has
// returned even when every handle was dropped. An exception that leaves run()
// is traced and ends the thread. The last release may come from the thread
// itself, which then detaches; from any other thread it joins first.
//
//   JTCHandleT<Worker> worker(new Worker);   // count 1, adopted
//   worker->start();
//   worker->join();
//
// JTCInitialize and JTCAdoptCurrentThread are scope objects for code written
// against the thread library: a std::thread needs no start-up and no
// adoption, so they do nothing.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "dunlib/refcount.h"

namespace Dunlib400 {

// start() on a thread that was already started.
class JTCIllegalThreadStateException : public std::exception {
 public:
  const char* what() const noexcept override { return "JTCIllegalThreadStateException"; }
};

class JTCThread : public CRefCount {
 public:
  explicit JTCThread(std::string name = std::string());
  JTCThread(const JTCThread&) = delete;
  JTCThread& operator=(const JTCThread&) = delete;

  virtual void run() {}

  void start();
  // Waits until run() has returned; at once when the thread never started.
  void join();
  // False when the time ran out first.
  bool join(std::chrono::milliseconds timeout);
  bool isAlive() const;
  const std::string& getName() const noexcept { return name_; }

 protected:
  ~JTCThread() override;

 private:
  void body();

  const std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  bool started_ = false;
  bool running_ = false;
  std::thread thread_;
};

template <class T>
using JTCHandleT = CSmartRefCountPtr<T>;
using JTCThreadHandle = JTCHandleT<JTCThread>;

class JTCInitialize {
 public:
  JTCInitialize() {}  // user-provided: a scope object is no unused variable
  ~JTCInitialize() {}
  JTCInitialize(const JTCInitialize&) = delete;
  JTCInitialize& operator=(const JTCInitialize&) = delete;
};

class JTCAdoptCurrentThread {
 public:
  JTCAdoptCurrentThread() {}  // user-provided: a scope object is no unused variable
  ~JTCAdoptCurrentThread() {}
  JTCAdoptCurrentThread(const JTCAdoptCurrentThread&) = delete;
  JTCAdoptCurrentThread& operator=(const JTCAdoptCurrentThread&) = delete;
};

}  // namespace Dunlib400

#endif
