// A server of the kind "APSClassFactory" for the proxies' process tests: a
// server factory (the demo's ServiceFactory) that hosts an "InfoStore", a
// LedgerStore writing to the ledger file given, with its discovery listener
// on 127.0.0.1. It prints the lines demo_server prints ("discovery listener
// on <host>:<port>", "factory <IOR>") and runs until its input closes.
//
//   zepproxies_store_peer --name <factory name> --ledger <file> [ORB options]

#include <iostream>
#include <string>
#include <thread>

#include <dunlib/swcharstring.h>

#include "demostartup.h"
#include "ledgerstore.h"
#include "servicefactory.h"

namespace {

using Dunlib400::SWCharString;

SWCharString Wide(const std::string& text) {
  SWCharString wide;
  wide.copyFrom(text);
  return wide;
}

int Serve(CORBA::ORB_ptr orb, CORBA::BOA_ptr boa, const std::string& name, const std::string& ledger) {
  auto* store = new proxytest::LedgerStore(name, ledger);
  store->_obj_is_ready(boa);
  CORBA::Object_var storeRef = store->_this();
  const ZepDemo::PortHold held(u"127.0.0.1");
  const uint16_t port = held.port();
  auto* factory = new ZepDemo::ServiceFactory(
      orb, L"ZEP ledger store 4.0",
      {Wide(name), u"APSClassFactory", u"", u"", u"127.0.0.1", Wide(std::to_string(port)), false});
  factory->SetService(L"InfoStore", storeRef);
  factory->_obj_is_ready(boa);
  boa->impl_is_ready(nullptr, true);
  int result = 1;
  try {
    if (port == 0) throw std::runtime_error("no free port on 127.0.0.1");
    factory->startServer();
    CORBA::Object_var factoryRef = factory->_this();
    CORBA::String_var ior = orb->object_to_string(factoryRef);
    std::cout << "discovery listener on 127.0.0.1:" << port << std::endl;
    std::cout << "factory " << ior.in() << std::endl;
    std::thread([factory] {
      std::string ignored;
      while (std::getline(std::cin, ignored)) {
      }
      factory->RequestKill();
    }).detach();
    factory->WaitForKill();
    result = 0;
  } catch (const std::exception& e) {
    std::cerr << "store_peer: " << e.what() << std::endl;
  }
  factory->Stop();
  store->_dispose();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = "store";
  std::string ledger;
  while (argc > 2) {
    const std::string option = argv[1];
    if (option == "--name")
      name = argv[2];
    else if (option == "--ledger")
      ledger = argv[2];
    else
      break;
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
  }
  ZepDemo::UtilityScope utilities;
  ZepDemo::DemoOrb orb;
  try {
    orb = ZepDemo::StartOrb(argc, argv, Zeplibhelper400::OCI_Config::ServerType_Server);
  } catch (...) {
    std::cerr << "store_peer: start-up failed: " << ZepDemo::StartupFailureText() << std::endl;
    return 1;
  }
  int result = 1;
  try {
    result = Serve(orb.orb, orb.boa, name, ledger);
  } catch (const CORBA::Exception& e) {
    std::cerr << "store_peer: " << e._name() << std::endl;
  }
  ZepDemo::StopOrb(orb);
  return result;
}
