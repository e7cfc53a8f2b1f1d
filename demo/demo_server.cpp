// The sample server: a server factory (SampleFactory) that hands out one
// repository service (SampleInfoStore), both BOA objects on 127.0.0.1, and a
// discovery listener on a free port of 127.0.0.1 that answers the factory's
// IOR to clients asking for the kind "APSClassFactory". Its first line of
// output names the listener's address; it runs until a client calls
// killServer on the factory.
//
//   demo_server [start-up options] [ORB options]

#include <iostream>
#include <string>

#include "demostartup.h"
#include "discoverylistener.h"
#include "samplefactory.h"
#include "sampleinfostore.h"

namespace {

using Zeplibhelper400::OCI_Config;

constexpr const char* kServerKind = "APSClassFactory";
constexpr const char* kFactoryName = "demo.SampleServer";
constexpr const char16_t* kDiscoveryHost = u"127.0.0.1";

// Serves until a client calls killServer; the references made here are
// released before the caller stops the ORB.
int Serve(CORBA::ORB_ptr orb, CORBA::BOA_ptr boa) {
  auto* infoStore = new ZepDemo::SampleInfoStore;
  infoStore->_obj_is_ready(boa);
  CORBA::Object_var infoStoreRef = infoStore->_this();

  auto* factory = new ZepDemo::SampleFactory(infoStoreRef);
  factory->_obj_is_ready(boa);
  ImplServ_YORVFactory_var factoryRef = factory->_this();
  CORBA::String_var ior = orb->object_to_string(factoryRef);

  ZepDemo::DiscoveryListener listener(kServerKind, ior.in(), kFactoryName);
  const int32_t port = listener.Start(kDiscoveryHost, 0);
  int result = 1;
  if (port < 0) {
    std::cerr << "demo_server: no discovery listener: " << Dunlib400::CSISocket::getLastErrorText().c_str() << "\n";
  } else {
    std::cout << "discovery listener on 127.0.0.1:" << port << std::endl;
    boa->impl_is_ready(nullptr, true);
    factory->WaitForKill();
    result = 0;
  }
  listener.Stop();
  factory->_dispose();
  infoStore->_dispose();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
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
    result = Serve(orb.orb, orb.boa);
  } catch (const CORBA::Exception& e) {
    std::cerr << "demo_server: " << e._name() << std::endl;
  }
  // The ORB stops here, on the main thread, never inside an upcall.
  ZepDemo::StopOrb(orb);
  return result;
}
