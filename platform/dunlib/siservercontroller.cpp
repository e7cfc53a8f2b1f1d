/*
 * Keeps the process's single controller in g_instance and stops its server on a separate thread.
 * shutdown starts that thread and the destructor joins it; mutex_ guards stopper_ between the two.
 */
#include "dunlib/siservercontroller.h"

#include <atomic>
#include <stdexcept>

namespace Dunlib400 {
namespace {

std::atomic<SIServerController*> g_instance{nullptr};

class StopThread : public JTCThread {
 public:
  explicit StopThread(CSmartRefCountPtr<SIServer> server) : JTCThread("SIServerStop"), server_(std::move(server)) {}
  void run() override {
    if (server_) server_->stop();
    server_.reset();
  }

 private:
  CSmartRefCountPtr<SIServer> server_;
};

}  // namespace

SIServerController::SIServerController(CSmartRefCountPtr<SIServer> server) : server_(std::move(server)) {
  // The exchange stores this only while no controller is registered, so of two made at once one
  // throws.
  SIServerController* none = nullptr;
  if (!g_instance.compare_exchange_strong(none, this))
    throw std::logic_error("SIServerController: the process has a controller already");
}

SIServerController::~SIServerController() {
  g_instance.store(nullptr);
  JTCThreadHandle stopper;
  {
    std::lock_guard<std::mutex> held(mutex_);
    stopper = std::move(stopper_);
  }
  if (stopper) stopper->join();  // without the lock: the stop may ask for a shutdown itself
}

SIServerController* SIServerController::instance() { return g_instance.load(); }

void SIServerController::shutdown() {
  std::lock_guard<std::mutex> held(mutex_);
  if (stopper_ && stopper_->isAlive()) return;
  // An earlier stop has ended: its thread is joined before the handle is replaced. Such a later
  // call runs stop again on the same server.
  if (stopper_) stopper_->join();
  stopper_.reset(new StopThread(server_));
  stopper_->start();
}

}  // namespace Dunlib400
