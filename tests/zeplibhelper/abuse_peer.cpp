// The far side of the zep_abuse loopback test: serves one collection
// listener, prints its IOR and ends when its standard input closes or after a
// bounded time. push(queryId, ...) raises, through abuse:
//   1  a lone batch-commit message with a BatchError in supplErrInfo
//   2  a message with three parameters, an additional text and a long
//   3  as 2, with an element of a message type this side does not know
#include <chrono>
#include <iostream>

#include <testsupport/childprocess.h>
#include <zepinames.h>
#include <zeplibhelper/abuse.h>

#include "support/testorb.h"

namespace {

constexpr std::chrono::seconds kLifetime{100};

CORBA::Any BatchError() {
  ZEP::ZEPi::InfoStore::BatchError error;
  error.failedItems.length(2);
  error.failedItems[0] = 3;
  error.failedItems[1] = 5;
  error.failureCodes.length(2);
  error.failureCodes[0] = 0x1E02;
  error.failureCodes[1] = -2;
  error.untriedItems.length(1);
  error.untriedItems[0] = 9;
  CORBA::Any any;
  any <<= error;
  return any;
}

// A message_union as a peer with a newer message type would send it.
ZEP::message_union UnknownCase() {
  cdrMemoryStream stream;
  CORBA::ULong discriminator = 2;
  discriminator >>= stream;
  ZEP::message_union u;
  u <<= stream;
  return u;
}

class Listener : public POA_ZEP::ZEPi::InfoCollectionListener {
 public:
  void push(CORBA::Long queryId, const ZEP::ZEPi::InfoWireObjects&) override {
    CORBA::Any number;
    number <<= static_cast<CORBA::Long>(77);
    if (queryId == 1) {
      const CORBA::Any batch = BatchError();
      Zeplibhelper400::abuse("store.cpp", 17, nullptr, 48162, nullptr, nullptr, nullptr, &batch);
    }
    if (queryId == 2)
      Zeplibhelper400::abuse("store.cpp", 5, u"retry on node-2", 1, u"alpha", u"b\u00e9ta", u"gamma", &number);
    if (queryId == 3) {
      try {
        Zeplibhelper400::abuse("store.cpp", 5, nullptr, 2, u"x", nullptr, nullptr, &number);
      } catch (ZEP::zep_abuse& a) {
        a.messages.length(3);
        a.messages[2] = UnknownCase();
        throw;
      }
    }
    throw CORBA::BAD_PARAM();
  }
  void free() override {}
};

}  // namespace

int main() {
  CORBA::ORB_var orb = ZepTest::InitTestOrb();
  {
    CORBA::Object_var root = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(root);
    Listener* listener = new Listener;
    PortableServer::ObjectId_var id = poa->activate_object(listener);
    listener->_remove_ref();
    CORBA::Object_var reference = poa->id_to_reference(id);
    PortableServer::POAManager_var manager = poa->the_POAManager();
    manager->activate();
    CORBA::String_var ior = orb->object_to_string(reference);
    std::cout << ior.in() << std::endl;
    ZepTest::WaitForStdinClosed(kLifetime);
  }
  orb->destroy();
  return 0;
}
