// The server side of the server-factory tests: a YORVSimpleFactory
// subclass in a process of its own, with a server (SIServerController)
// whose stop wakes the main thread. The main thread then stops the factory
// (killServer(0): unbind and dispose) unless a client did so, waits for its
// input to close, and stops the ORB, outside any upcall. Traces and event records go to standard
// error, for the test to wait on.
//
//   yorvsimplefactory_peer <name> <kind> <name server> <context> <ipv4> <ipv6> <port spec> [noregister]
//
// Standard output: "started <IOR>" or "failed <code>" (then "ready 0|1"),
// "stopping", "stopped". It also stops when its standard input closes, and
// never ends before that.

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <dunlib/logger.h>
#include <dunlib/siservercontroller.h>
#include <testsupport/childprocess.h>
#include <testsupport/environment.h>
#include <zeplibhelper/yorvsimplefactory.h>

#include "support/testorb.h"

namespace {

using Dunlib400::SWCharString;
using Zeplibhelper400::YORVSimpleFactory;
using Zeplibhelper400::YORVSimpleFactoryException;

std::mutex g_mutex;
std::condition_variable g_wake;
bool g_stopRequested = false;
bool g_disposed = false;

void Wake(bool disposed) {
  std::lock_guard<std::mutex> held(g_mutex);
  g_stopRequested = true;
  g_disposed = g_disposed || disposed;
  g_wake.notify_all();
}

class PeerServer : public Dunlib400::SIServer {
 public:
  // Ends once its standard input closes, so a test sees that killServer(0xFFFF) returned first.
  void stop() override {
    std::cout << "server stop" << std::endl;
    ZepTest::WaitForStdinClosed(std::chrono::seconds(60));
    Wake(false);
  }
};

class PeerFactory : public YORVSimpleFactory {
 public:
  using YORVSimpleFactory::YORVSimpleFactory;
  void killServer(CORBA::UShort how) override {
    YORVSimpleFactory::killServer(how);
    if (how != KILL_BY_SERVER) Wake(true);  // this servant is disposed now
  }
};

// The test ORB's options, but a connect to a hung name service ends after two seconds.
CORBA::ORB_ptr InitPeerOrb() {
  const char* options[][2] = {
      {"endPoint", "giop:tcp:127.0.0.1:"},
      {"clientCallTimeOutPeriod", ZepTest::kCallTimeoutMs},
      {"clientConnectTimeOutPeriod", "2000"},
      {"verifyObjectExistsAndType", "0"},
      {nullptr, nullptr},
  };
  int argc = 0;
  return CORBA::ORB_init(argc, nullptr, "omniORB4", options);
}

SWCharString Wide(const char* text) {
  SWCharString wide;
  wide.copyFrom(text);
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) return 2;
  ZepTest::SetEnvironmentVariable("ZEP_TRACE", "0");
  ZepTest::SetEnvironmentVariable("ZEP_EVENTLOG", "/dev/stderr");
  Dunlib400::SLogger::Initialize(Dunlib400::SIArray<Dunlib400::SAnsiString>());
  int status = 0;
  {
    Dunlib400::SIServerController controller(Dunlib400::MakeRefCounted<PeerServer>());
    CORBA::ORB_var orb = InitPeerOrb();
    int boaArgc = 0;
    CORBA::BOA_var boa = orb->BOA_init(boaArgc, nullptr, "omniORB4_BOA");
    boa->impl_is_ready(nullptr, true);
    const bool registerFactory = !(argc > 8 && std::string(argv[8]) == "noregister");
    auto* factory = new PeerFactory(orb, Wide(argv[1]), Wide(argv[2]), Wide(argv[3]), Wide(argv[4]), Wide(argv[5]),
                                    Wide(argv[6]), Wide(argv[7]), u"", u"", registerFactory);
    factory->_obj_is_ready(boa);
    try {
      factory->startServer();
      CORBA::Object_var self = factory->_this();
      CORBA::String_var ior = orb->object_to_string(self);
      SWCharString cms;
      SWCharString cluster;
      std::string text;
      std::cout << "cms " << (factory->getCMSName(cms) && cms.copyTo(text) ? text : "-") << std::endl;
      std::cout << "cluster " << (factory->getClusterName(cluster) && cluster.copyTo(text) ? text : "-") << std::endl;
      std::cout << "started " << ior.in() << std::endl;
    } catch (const YORVSimpleFactoryException& e) {
      std::string summary;
      e.summary().copyTo(summary);
      std::cout << "failed " << e.ErrCode() << " " << summary << std::endl;
      std::cout << "ready " << (factory->isServerReady() ? 1 : 0) << std::endl;
      status = 3;
      Wake(false);
    }
    std::thread watcher([] {
      ZepTest::WaitForStdinClosed(std::chrono::seconds(120));
      Wake(false);
    });
    {
      std::unique_lock<std::mutex> held(g_mutex);
      g_wake.wait(held, [] { return g_stopRequested; });
    }
    std::cout << "stopping" << std::endl;
    bool disposed;
    {
      std::lock_guard<std::mutex> held(g_mutex);
      disposed = g_disposed;
    }
    if (!disposed) factory->killServer(0);
    watcher.join();  // until the input closes: a client may still call a disposed factory
    boa->destroy();
    orb->destroy();
  }
  std::cout << "stopped" << std::endl;
  Dunlib400::SLogger::Terminate();
  return status;
}
