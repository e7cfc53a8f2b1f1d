/*
 * Gives each accepted connection a thread and, when the slots are full, shuts down one idle
 * connection to admit the next. tryServe joins ended threads, counts the rest, asks makeRoom if
 * needed and then starts the thread, which reports its stage through Progress. One mutex guards
 * the list and the workers' stages and flags. An eviction only marks the worker and shuts its
 * socket down; its own thread still does the closing.
 */
#include "yorvportlistener_connections.h"

#include <system_error>

#include <dunlib/logger.h>

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;

bool YORVPortListener::Connections::Progress::enter(Stage stage) {
  // Shares the mutex with makeRoom, so a worker is either evicted before it reaches Replying or
  // seen there and spared.
  std::lock_guard<std::mutex> lock(owner_.mutex_);
  if (worker_.evicted) return false;
  worker_.stage = stage;
  return true;
}

YORVPortListener::Connections::~Connections() {
  // Joined outside the lock, because each thread needs mutex_ to finish. The swap keeps the list
  // nodes, so the threads' references to their workers stay valid.
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
}

bool YORVPortListener::Connections::tryServe(CSISocket::Handle connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinFinished();
  size_t serving = 0;
  // An evicted worker frees its slot at once, even while its thread is still ending.
  for (const Worker& worker : workers_) serving += !worker.evicted;
  if (serving >= limit_ && !makeRoom()) return false;
  Worker& worker = workers_.emplace_back();
  worker.connection = connection;
  try {
    worker.thread = std::thread([this, &worker] {
      Progress progress(*this, worker);
      try {
        serve_(worker.connection, progress);
      } catch (...) {
        STRACE(0, u"YORVPortListener::run(): caught an unknown exception!\n");
      }
      // Closed under the lock, so makeRoom never shuts down a number the system has handed out again.
      std::lock_guard<std::mutex> done(mutex_);
      CSISocket::close(worker.connection);
      worker.done = true;
    });
  } catch (const std::system_error&) {
    workers_.pop_back();
    return false;
  }
  return true;
}

bool YORVPortListener::Connections::makeRoom() {
  Worker* yielding = nullptr;
  for (Worker& worker : workers_) {
    if (worker.evicted || worker.done) continue;
    if (worker.stage == Stage::AwaitingClose) {
      yielding = &worker;
      break;
    }
    if (worker.stage == Stage::AwaitingRequest && !yielding) yielding = &worker;
  }
  if (!yielding) return false;
  yielding->evicted = true;
  CSISocket::shutdown(yielding->connection, CSISocket::SHUTDOWN_BOTH);
  return true;
}

void YORVPortListener::Connections::joinFinished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    it = workers_.erase(it);
  }
}

}  // namespace Zeplibhelper400
