/*
 * Runs a counted object's run() on a std::thread and lets others wait for its end. start() and
 * body() share the flags under mutex_, and join() waits on the condition for running_ to clear
 * rather than joining the std::thread, so several threads may wait.
 */
#include "dunlib/jtcthread.h"

#include "dunlib/logger.h"
#include "threadname.h"

namespace Dunlib400 {
namespace {

SWCharString Wide(std::string_view text) {
  SWCharString wide;
  wide.copyFrom(text);
  return wide;
}

}  // namespace

JTCThread::JTCThread(std::string name) : name_(std::move(name)) {}

JTCThread::~JTCThread() {
  if (!thread_.joinable()) return;
  // A thread cannot join itself, so it detaches when its own release was the last.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void JTCThread::start() {
  // Held until thread_ is assigned: body() needs this mutex before its release(), so the object
  // cannot be destroyed halfway through the assignment.
  std::lock_guard<std::mutex> held(mutex_);
  if (started_) throw JTCIllegalThreadStateException();
  addRef();  // the running thread's reference
  started_ = running_ = true;
  try {
    thread_ = std::thread(&JTCThread::body, this);
  } catch (...) {
    started_ = running_ = false;
    // No thread will run body(), so its reference is given back here.
    release();
    throw;
  }
}

void JTCThread::body() {
  if (!name_.empty()) detail::NameCurrentThread(name_);
  try {
    run();
  } catch (const std::exception& e) {
    STRACE(0, u"JTCThread %1: run ended by an exception: %2", Wide(name_), Wide(e.what()));
  } catch (...) {
    STRACE(0, u"JTCThread %1: run ended by an exception", Wide(name_));
  }
  {
    std::lock_guard<std::mutex> held(mutex_);
    running_ = false;
    ended_.notify_all();
  }
  // May destroy the object, so no member may be touched after it.
  release();
}

void JTCThread::join() {
  std::unique_lock<std::mutex> held(mutex_);
  ended_.wait(held, [this] { return !running_; });
}

bool JTCThread::join(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> held(mutex_);
  return ended_.wait_for(held, timeout, [this] { return !running_; });
}

bool JTCThread::isAlive() const {
  std::lock_guard<std::mutex> held(mutex_);
  return running_;
}

}  // namespace Dunlib400
