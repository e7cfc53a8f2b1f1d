#ifndef DUNLIB_SISERVERCONTROLLER_H
#define DUNLIB_SISERVERCONTROLLER_H

// Hosting a server process.
//
// SIServer: what the host runs; stop() ends it (and may take its time).
// SIServerController: the process's one controller, made by the host for the
// life of its server. instance() finds it (null when the host made none);
// getServer() gives the server; shutdown() hands the stop to a thread of its
// own and returns at once, so the thread that asks (a worker of the server
// itself) can be joined by that stop. The destructor waits for that thread.
//
//   int main() {
//     SIServerController controller(MakeRefCounted<MyServer>());
//     ... SIServerController::instance()->shutdown();   // from any thread
//   }

#include <mutex>

#include "dunlib/jtcthread.h"
#include "dunlib/refcount.h"

namespace Dunlib400 {

class SIServer : public CRefCount {
 public:
  virtual void stop() = 0;
};

class SIServerController {
 public:
  // Throws std::logic_error when the process has a controller already.
  explicit SIServerController(CSmartRefCountPtr<SIServer> server);
  ~SIServerController();
  SIServerController(const SIServerController&) = delete;
  SIServerController& operator=(const SIServerController&) = delete;

  static SIServerController* instance();
  CSmartRefCountPtr<SIServer> getServer() const { return server_; }
  // Later calls while a stop is under way do nothing.
  void shutdown();

 private:
  const CSmartRefCountPtr<SIServer> server_;
  std::mutex mutex_;
  JTCThreadHandle stopper_;
};

}  // namespace Dunlib400

#endif
