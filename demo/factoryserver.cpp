#include "factoryserver.h"

namespace ZepDemo {

void FactoryServer::Serve(ServiceFactory* factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  factory_ = factory;
}

void FactoryServer::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (factory_) factory_->RequestKill();
}

}  // namespace ZepDemo
