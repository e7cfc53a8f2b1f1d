#ifndef ZEPDEMO_FACTORYSERVER_H
#define ZEPDEMO_FACTORYSERVER_H

// The server of a demo program for its SIServerController: its stop (run by
// the factory's stop thread on killServer(0xFFFF)) asks the program's
// factory to end, and the main thread, waiting for that, stops the factory
// and the ORB.
//
//   auto server = Dunlib400::MakeRefCounted<ZepDemo::FactoryServer>();
//   Dunlib400::SIServerController controller(server);
//   server->Serve(factory);   // ... factory->WaitForKill(); server->Serve(nullptr);

#include <mutex>

#include <dunlib/siservercontroller.h>

#include "servicefactory.h"

namespace ZepDemo {

class FactoryServer : public Dunlib400::SIServer {
 public:
  // The factory that stop asks; nullptr while there is none.
  void Serve(ServiceFactory* factory);
  void stop() override;
  // killServer(0xFFFF) on the factory, the path a client's call takes; before
  // a factory is served, on the first one served.
  void KillByServer();

 private:
  std::mutex mutex_;
  ServiceFactory* factory_ = nullptr;
  bool killPending_ = false;
};

}  // namespace ZepDemo

#endif
