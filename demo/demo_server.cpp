// The sample server: a server factory (ServiceFactory) that hands out one
// repository service (SampleInfoStore), both BOA objects on 127.0.0.1, and
// the library's port listener (YORVPortListener) on a free port of 127.0.0.1
// that answers the factory's IOR to clients asking for the kind
// "APSClassFactory". The factory is bound in the name service
// (ZEP_DEMO_NAMESERVER) while the server runs. Its first line of output
// names the listener's address, its second the factory's IOR; it runs until
// a client calls killServer on the factory.
//
//   demo_server [--name <factory name>] [start-up options] [ORB options]

#include <iostream>
#include <string>

#include <dunlib/csisocket.h>
#include <zeplibhelper/yorvportlistener.h>

#include "demonameservice.h"
#include "demostartup.h"
#include "sampleinfostore.h"
#include "servicefactory.h"

namespace {

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;
using Zeplibhelper400::OCI_Config;
using Zeplibhelper400::YORVPortListener;

constexpr const char16_t* kServerKind = u"APSClassFactory";
constexpr const char16_t* kDefaultFactoryName = u"demo.SampleServer";
constexpr const char16_t* kDiscoveryHost = u"127.0.0.1";

// Serves until a client calls killServer; the references made here are
// released before the caller stops the ORB.
int Serve(CORBA::ORB_ptr orb, CORBA::BOA_ptr boa, const SWCharString& factoryName) {
  auto* infoStore = new ZepDemo::SampleInfoStore;
  infoStore->_obj_is_ready(boa);
  CORBA::Object_var infoStoreRef = infoStore->_this();

  auto* factory = new ZepDemo::ServiceFactory(L"ZEP sample server 4.0");
  factory->SetService(L"InfoStore", infoStoreRef);
  factory->_obj_is_ready(boa);
  ImplServ_YORVFactory_var factoryRef = factory->_this();
  CORBA::String_var ior = orb->object_to_string(factoryRef);

  ZepDemo::DemoNameService names(orb, /*server=*/true);
  names.Bind(factoryName.c_str(), kServerKind, factoryRef);

  SWCharString iorText;
  iorText.copyFrom(ior.in());
  const uint16_t port = ZepDemo::UnusedPort(kDiscoveryHost);
  Dunlib400::JTCHandleT<YORVPortListener> listener(
      new YORVPortListener(factoryName, kServerKind, iorText, kDiscoveryHost, CSISocket::FAMILY_IPV4, port));
  int result = 1;
  if (port == 0 || !listener->setUp()) {
    std::cerr << "demo_server: no discovery listener: " << CSISocket::getLastErrorText().c_str() << "\n";
  } else {
    listener->start();
    std::cout << "discovery listener on 127.0.0.1:" << port << std::endl;
    std::cout << "factory " << ior.in() << std::endl;
    boa->impl_is_ready(nullptr, true);
    factory->WaitForKill();
    YORVPortListener::stopListener(listener);
    result = 0;
  }
  names.Unbind(factoryName.c_str(), kServerKind);
  factory->_dispose();
  infoStore->_dispose();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  SWCharString factoryName(kDefaultFactoryName);
  if (argc > 2 && std::string(argv[1]) == "--name") {
    factoryName.copyFrom(argv[2]);
    argv[2] = argv[0];  // the start-up sees the rest of the arguments
    argc -= 2;
    argv += 2;
  }
  ZepDemo::UtilityScope utilities;
  ZepDemo::DemoOrb orb;
  try {
    orb = ZepDemo::StartOrb(argc, argv, OCI_Config::ServerType_Server);
  } catch (...) {
    std::cerr << "demo_server: start-up failed: " << ZepDemo::StartupFailureText() << std::endl;
    return 1;
  }
  int result = 1;
  try {
    result = Serve(orb.orb, orb.boa, factoryName);
  } catch (const CORBA::Exception& e) {
    std::cerr << "demo_server: " << e._name() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "demo_server: " << e.what() << std::endl;
  }
  // The ORB stops here, on the main thread, never inside an upcall.
  ZepDemo::StopOrb(orb);
  return result;
}
