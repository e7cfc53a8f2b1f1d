// The sample server: a server factory (ServiceFactory, a YORVSimpleFactory)
// that hands out one repository service (SampleInfoStore) and a "Pinger"
// that prints each ping it receives as a line ("ping <id>,<id>"), all BOA
// objects on 127.0.0.1 (or the --host address, "::1" for IPv6 loopback).
// startServer opens the factory's discovery listener on a free port of that
// address and, while ZEP_DEMO_NAMESERVER is set, binds
// the factory in the name service's context "demo" under its name and kind.
// Its first line of output names the listener's address, its second the
// factory's IOR; it runs until a client calls killServer on the factory
// (0xFFFF reaches the server's stop through the factory's stop thread), until
// SIGTERM or SIGINT (which take that same path from a thread that waits for
// them) or, with --until-input-closes, until its standard input closes. The
// main thread then stops the factory, which unbinds it, and the ORB.
//
//   demo_server [--host <address>] [--name <factory name>] [--kind <kind>] [--service <name>]...
//               [--nil-service <name>]... [--refuse] [--until-input-closes]
//               [--cms <CMS factory IOR>] [start-up options] [ORB options]
//
// --service hosts one more service: a name ending in "_Factory_" gets a
// server factory object of its own, any other the repository service.
// --nil-service lists a service whose object is nil. --refuse makes the
// factory raise connection_failure from getServices, newService and
// newServices. The tests use these to play the servers of a kind. --cms
// asks that CMS to push the server's configuration (sampleserverfactory.h:
// the most rows a query answers) under the factory's name.

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dunlib/csisocket.h>
#include <dunlib/siservercontroller.h>
#include <dunlib/stopsignals.h>
#include <dunlib/szepstring.h>

#include "demostartup.h"
#include "factoryserver.h"
#include "printingpinger.h"
#include "sampleinfostore.h"
#include "sampleserverfactory.h"
#include "servicefactory.h"
#include "statechangelistener.h"

namespace {

// The free port that Serve picks may be taken by another process before the
// factory listens on it; Serve then ends with kPortTaken and is tried again.
constexpr int kPortTaken = 3;
constexpr int kPortAttempts = 3;

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;
using Zeplibhelper400::OCI_Config;
using Zeplibhelper400::YORVSimpleFactoryException;

constexpr const char16_t* kDefaultServerKind = u"APSClassFactory";
constexpr const char16_t* kDefaultFactoryName = u"demo.SampleServer";
constexpr const wchar_t* kFactorySuffix = L"_Factory_";

struct Options {
  SWCharString factoryName{kDefaultFactoryName};
  SWCharString kind{kDefaultServerKind};
  std::vector<std::wstring> services;
  std::vector<std::wstring> nilServices;
  bool refuse = false;
  bool untilInputCloses = false;
  std::string cmsIor;
  SWCharString host{u"127.0.0.1"};
};

std::wstring WideOption(const char* text) {
  SWCharString wide;
  wide.copyFrom(text);
  return std::wstring(Dunlib400::SZEPString(wide).wchar());
}

// Takes the server's own options off the front of the arguments.
Options TakeOptions(int& argc, char**& argv) {
  Options options;
  for (;;) {
    const std::string option = argc > 1 ? argv[1] : "";
    int used = 0;
    if (option == "--refuse") {
      options.refuse = true;
      used = 1;
    } else if (option == "--until-input-closes") {
      options.untilInputCloses = true;
      used = 1;
    } else if (argc > 2 && option == "--cms") {
      options.cmsIor = argv[2];
      used = 2;
    } else if (argc > 2 && option == "--host") {
      options.host.copyFrom(argv[2]);
      used = 2;
    } else if (argc > 2 && option == "--name") {
      options.factoryName.copyFrom(argv[2]);
      used = 2;
    } else if (argc > 2 && option == "--kind") {
      options.kind.copyFrom(argv[2]);
      used = 2;
    } else if (argc > 2 && option == "--service") {
      options.services.push_back(WideOption(argv[2]));
      used = 2;
    } else if (argc > 2 && option == "--nil-service") {
      options.nilServices.push_back(WideOption(argv[2]));
      used = 2;
    } else {
      return options;
    }
    argv[used] = argv[0];  // the start-up sees the rest of the arguments
    argc -= used;
    argv += used;
  }
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Ends the wait for killServer when the standard input closes. It asks the
// server, which it keeps alive, and never the factory: that may be gone by then.
void KillWhenInputCloses(ZepDemo::FactoryServer& server) {
  const Dunlib400::CSmartRefCountPtr<ZepDemo::FactoryServer> kept(&server, Dunlib400::AddRef);
  std::thread([kept] {
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    kept->stop();
  }).detach();
}
constexpr const char16_t* kContext = u"demo";

SWCharString Wide(const std::string& text) {
  SWCharString wide;
  wide.copyFrom(text);
  return wide;
}

// Serves until a client calls killServer; the references made here are
// released before the caller stops the ORB. kPortTaken when the factory
// could not listen on the port picked for it.
int Serve(CORBA::ORB_ptr orb, CORBA::BOA_ptr boa, const Options& options, ZepDemo::FactoryServer& server) {
  const SWCharString& factoryName = options.factoryName;
  auto* infoStore = new ZepDemo::SampleInfoStore(std::u16string(factoryName.view()));
  infoStore->_obj_is_ready(boa);
  CORBA::Object_var infoStoreRef = infoStore->_this();
  auto* pinger = new ZepDemo::PrintingPinger;
  pinger->_obj_is_ready(boa);
  CORBA::Object_var pingerRef = pinger->_this();

  const char* nameServer = std::getenv("ZEP_DEMO_NAMESERVER");
  const SWCharString& host = options.host;
  const ZepDemo::PortHold held(host.c_str());
  const uint16_t port = held.port();
  const bool ipv6 = ZepDemo::HostFamily(host.c_str()) == CSISocket::FAMILY_IPV6;
  auto* factory = new ZepDemo::SampleServerFactory(
      orb, L"ZEP sample server 4.0",
      {factoryName, options.kind, Wide(nameServer ? nameServer : ""), kContext, ipv6 ? SWCharString() : host,
       Wide(std::to_string(port)), nameServer != nullptr, ipv6 ? host : SWCharString()},
      *infoStore);
  auto* stateChanges = new ZepDemo::StateChangeListener(*factory, nullptr);
  stateChanges->_obj_is_ready(boa);
  factory->SetService(L"InfoStore", infoStoreRef);
  factory->SetService(L"Pinger", pingerRef);
  std::vector<ZepDemo::ServiceFactory*> serviceFactories;
  for (const std::wstring& service : options.services) {
    if (!EndsWith(service, kFactorySuffix) || service == kFactorySuffix) {
      factory->SetService(service, infoStoreRef);
      continue;
    }
    auto* serviceFactory = new ZepDemo::ServiceFactory(orb, service);
    serviceFactory->_obj_is_ready(boa);
    serviceFactories.push_back(serviceFactory);
    CORBA::Object_var serviceFactoryRef = serviceFactory->_this();
    factory->SetService(service, serviceFactoryRef);
  }
  for (const std::wstring& service : options.nilServices) factory->SetService(service, CORBA::Object::_nil());
  factory->SetRefusing(options.refuse);
  factory->_obj_is_ready(boa);
  server.Serve(factory);
  int result = 1;
  try {
    std::string discovery;
    CSISocket::appendPort(host, port).copyTo(discovery);
    if (port == 0) throw std::runtime_error("no free port on " + discovery.substr(0, discovery.rfind(':')));
    factory->startServer();
    if (!options.cmsIor.empty()) stateChanges->Register(orb, options.cmsIor.c_str(), std::u16string(factoryName.view()));
    CORBA::Object_var factoryRef = factory->_this();
    CORBA::String_var ior = orb->object_to_string(factoryRef);
    std::cout << "discovery listener on " << discovery << std::endl;
    std::cout << "factory " << ior.in() << std::endl;
    if (options.untilInputCloses) KillWhenInputCloses(server);
    factory->WaitForKill();
    result = 0;
  } catch (const YORVSimpleFactoryException& e) {
    std::string summary;
    e.summary().copyTo(summary);
    std::cerr << "demo_server: " << summary << std::endl;
    if (e.ErrCode() == YORVSimpleFactoryException::ERR_Socket) result = kPortTaken;
  } catch (const std::exception& e) {
    std::cerr << "demo_server: " << e.what() << std::endl;
  } catch (const CORBA::Exception& e) {
    std::cerr << "demo_server: " << e._name() << std::endl;
  }
  server.Serve(nullptr);
  stateChanges->Close();
  factory->Stop();
  stateChanges->_dispose();
  for (ZepDemo::ServiceFactory* serviceFactory : serviceFactories) serviceFactory->_dispose();
  pinger->_dispose();
  infoStore->_dispose();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = TakeOptions(argc, argv);
  auto server = Dunlib400::MakeRefCounted<ZepDemo::FactoryServer>();
  // SIGTERM and SIGINT stop the server as killServer(0xFFFF) does: it unbinds
  // its factory and the main thread stops the ORB. Before any other thread starts.
  const Dunlib400::StopSignalThread stopSignals([server] { server->KillByServer(); });
  ZepDemo::UtilityScope utilities;
  if (ZepDemo::HostFamily(options.host.c_str()) == 0) {
    std::string host;
    options.host.copyTo(host);
    std::cerr << "demo_server: --host " << host << " names no address of this machine" << std::endl;
    return 1;
  }
  ZepDemo::DemoOrb orb;
  try {
    orb = ZepDemo::StartOrb(argc, argv, OCI_Config::ServerType_Server, options.host.c_str());
  } catch (...) {
    std::cerr << "demo_server: start-up failed: " << ZepDemo::StartupFailureText() << std::endl;
    return 1;
  }
  int result = 1;
  Dunlib400::SIServerController controller(server);
  try {
    orb.boa->impl_is_ready(nullptr, true);
    for (int attempt = 1; attempt <= kPortAttempts; ++attempt) {
      result = Serve(orb.orb, orb.boa, options, *server);
      if (result != kPortTaken) break;
    }
    if (result == kPortTaken) result = 1;
  } catch (const CORBA::Exception& e) {
    std::cerr << "demo_server: " << e._name() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "demo_server: " << e.what() << std::endl;
  }
  // The ORB stops here, on the main thread, never inside an upcall.
  ZepDemo::StopOrb(orb);
  return result;
}
