// The far side of the zep_abuse loopback test: serves one collection
// listener, prints its IOR and ends when its standard input closes or after a
// bounded time. push(queryId, ...) raises, through abuse:
//   1  a lone batch-commit message with a BatchError in supplErrInfo
//   2  a message with three parameters, an additional text and a long
//   3  as 2, with an element of a message type this side does not know
#include <zepinames.h>
#include <zeplibhelper/abuse.h>

#include "support/baretag.h"
#include "support/poapeer.h"
#include "support/wireabuse.h"

namespace {

CORBA::Any BatchError() {
  CORBA::Any any;
  any <<= ZepTest::WireBatchError({3, 5}, {0x1E02, -2}, {9});
  return any;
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
        a.messages[2] = ZepTest::FromBareTag<ZEP::message_union>(2);
        throw;
      }
    }
    throw CORBA::BAD_PARAM();
  }
  void free() override {}
};

}  // namespace

int main() {
  return ZepTest::ServePoaObjects([](CORBA::ORB_ptr, PortableServer::POA_ptr poa) {
    return std::vector<CORBA::Object_var>{ZepTest::Activate(poa, new Listener)};
  });
}
