// The server side of the configurable factory's process tests: a
// one-parameter factory (RowsFactory) in a process of its own, with or
// without a hosting server whose stop wakes the main thread, which then
// stops the factory and the ORB outside any upcall.
//
//   yorvsimplefactory2_peer server|noserver [<CMS factory IOR> [<n>]]
//
// Given a CMS, it registers a listener with the CMS's InfoStore for its own
// name; each message pushed goes to triggerStateChangeNotifications and a
// non-empty response back by commit. Given n, once it has committed its
// n-th response it publishes itself disabled, which leaves with the next
// response.
//
// Standard output: "started <IOR>"; per message "message response, rows
// <n>", "message no response, rows <n>" or "message state error <e>" (n the
// rows the factory applied); "published disabled"; "server stop",
// "stopped". It stops when its standard input closes.

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <dunlib/logger.h>
#include <testsupport/childprocess.h>
#include <testsupport/environment.h>

#include "statechangelistener.h"
#include "support/rowsfactory.h"
#include "support/testorb.h"

namespace {

std::mutex g_mutex;
std::condition_variable g_wake;
bool g_stopRequested = false;

void Wake() {
  std::lock_guard<std::mutex> held(g_mutex);
  g_stopRequested = true;
  g_wake.notify_all();
}

class PeerServer : public Dunlib400::SIServer {
 public:
  void stop() override {
    std::cout << "server stop" << std::endl;
    Wake();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  ZepTest::SetEnvironmentVariable("ZEP_TRACE", "0");
  Dunlib400::SLogger::Initialize(Dunlib400::SIArray<Dunlib400::SAnsiString>());
  const bool withServer = std::string(argv[1]) == "server";
  CORBA::ORB_var orb = ZepTest::InitTestOrb();
  int boaArgc = 0;
  CORBA::BOA_var boa = orb->BOA_init(boaArgc, nullptr, "omniORB4_BOA");
  boa->impl_is_ready(nullptr, true);
  Dunlib400::CSmartRefCountPtr<Dunlib400::SIServer> server;
  if (withServer) server = Dunlib400::MakeRefCounted<PeerServer>();
  auto* factory = new ZepTest::RowsFactory(orb, u"zep.Rows", u"RowsKind", u"", u"zep", u"127.0.0.1", u"", u"", u"",
                                           u"", false, server, Dunlib400::CParamLineArgs(argc, argv));
  factory->_obj_is_ready(boa);
  CORBA::Object_var self = factory->_this();
  CORBA::String_var ior = orb->object_to_string(self);
  ZepDemo::StateChangeListener* listener = nullptr;
  std::atomic<int> responses{0};
  const int disableAfter = argc > 3 ? std::atoi(argv[3]) : 0;
  if (argc > 2) {
    listener = new ZepDemo::StateChangeListener(*factory, [&](const ZepDemo::StateChangeListener::Outcome& outcome) {
      if (outcome.refused) {
        std::cout << "message state error " << static_cast<int>(*outcome.refused) << std::endl;
        return;
      }
      std::cout << "message " << (outcome.answered ? "response" : "no response") << ", rows " << factory->rows()
                << std::endl;
      if (outcome.answered && ++responses == disableAfter) {
        factory->publishServerEnabledStatus(false);
        std::cout << "published disabled" << std::endl;
      }
    });
    listener->_obj_is_ready(boa);
    listener->Register(orb, argv[2], u"zep.Rows");
  }
  std::cout << "started " << ior.in() << std::endl;
  std::thread watcher([] {
    ZepTest::WaitForStdinClosed(std::chrono::seconds(60));
    Wake();
  });
  {
    std::unique_lock<std::mutex> held(g_mutex);
    g_wake.wait(held, [] { return g_stopRequested; });
  }
  if (listener) listener->Close();
  factory->killServer(0);
  if (listener) listener->_dispose();
  boa->destroy();
  orb->destroy();
  std::cout << "stopped" << std::endl;
  watcher.join();
  return 0;
}
