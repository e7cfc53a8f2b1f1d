#include "yorvportlistener_connections.h"

#include <system_error>

#include <dunlib/logger.h>

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;

YORVPortListener::Connections::~Connections() {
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
  if (workers_.size() >= limit_) return false;
  Worker& worker = workers_.emplace_back();
  try {
    worker.thread = std::thread([this, &worker, connection] {
      try {
        serve_(connection);
      } catch (...) {
        STRACE(0, u"YORVPortListener::run(): caught an unknown exception!\n");
      }
      CSISocket::close(connection);
      std::lock_guard<std::mutex> done(mutex_);
      worker.done = true;
    });
  } catch (const std::system_error&) {
    workers_.pop_back();
    return false;
  }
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
