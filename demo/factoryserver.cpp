#include "factoryserver.h"

namespace ZepDemo {

void FactoryServer::Serve(ServiceFactory* factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  factory_ = factory;
  if (factory_ && killPending_) factory_->killServer(ServiceFactory::KILL_BY_SERVER);
}

// The factory's stop thread calls stop, which waits for the lock held here.
void FactoryServer::KillByServer() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (factory_)
    factory_->killServer(ServiceFactory::KILL_BY_SERVER);
  else
    killPending_ = true;
}

void FactoryServer::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (factory_) factory_->RequestKill();
}

}  // namespace ZepDemo
