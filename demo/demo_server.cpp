// The sample server: a server factory (SampleFactory) that hands out one
// repository service (SampleInfoStore), both BOA objects on 127.0.0.1.
// Prints the factory's IOR as its first line and runs until a client calls
// killServer on the factory.
//
//   demo_server [ORB options]

#include <iostream>

#include "samplefactory.h"
#include "sampleinfostore.h"

namespace {

// Serves until a client calls killServer; the references made here are
// released before the caller stops the ORB.
void Serve(CORBA::ORB_ptr orb, CORBA::BOA_ptr boa) {
  auto* infoStore = new ZepDemo::SampleInfoStore;
  infoStore->_obj_is_ready(boa);
  CORBA::Object_var infoStoreRef = infoStore->_this();

  auto* factory = new ZepDemo::SampleFactory(infoStoreRef);
  factory->_obj_is_ready(boa);
  ImplServ_YORVFactory_var factoryRef = factory->_this();

  CORBA::String_var ior = orb->object_to_string(factoryRef);
  std::cout << ior.in() << std::endl;

  boa->impl_is_ready(nullptr, true);
  factory->WaitForKill();
  factory->_dispose();
  infoStore->_dispose();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const char* options[][2] = {{"endPoint", "giop:tcp:127.0.0.1:"}, {nullptr, nullptr}};
    CORBA::ORB_var orb = CORBA::ORB_init(argc, argv, "omniORB4", options);
    CORBA::BOA_var boa = orb->BOA_init(argc, argv, "omniORB4_BOA");
    Serve(orb, boa);
    // The ORB stops here, on the main thread, never inside an upcall.
    boa->destroy();
    orb->destroy();
    return 0;
  } catch (const CORBA::Exception& e) {
    std::cerr << "demo_server: " << e._name() << std::endl;
    return 1;
  }
}
