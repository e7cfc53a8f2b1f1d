// The far side of the wide-text loopback test: serves one InfoStore, prints
// its IOR and ends when its standard input closes or after a bounded time.
// Every text it receives goes through the library's crossing from the ORB and
// is checked against what the test sends; a text that differs comes back as a
// zep_abuse of code kGarbledCode with the text as it arrived.
//   query(kAnswerBag, text)   one object, bag {kWidePropertyName: text}
//   query(kRaiseAbuse, text)  zep_abuse of code 5 raised at __FILE__, with text
//                             as its one parameter
//   commit(objects)           checks kWidePropertyName = kWideValue in the
//                             first bag and answers the bag as it read it
#include <dunlib/szepstring.h>
#include <zepinames.h>
#include <zeplibhelper/abuse.h>
#include <zeplibhelper/wireob.h>

#include "support/poapeer.h"
#include "widetextloopback.h"

namespace {

using Dunlib400::SWCharString;
using Zeplibhelper400::CWireObject;
using Zeplibhelper400::TypeHolder;

void Expect(const SWCharString& received, const char16_t* sent) {
  if (received != SWCharString(sent))
    Zeplibhelper400::abuse("widetext_peer.cpp", ZepTest::kGarbledCode, nullptr, 1, received.c_str(), nullptr,
                           nullptr, nullptr);
}

ZEP::ZEPi::info_wire_ob Record(const CWireObject& bag) {
  ZEP::ZEPi::info_wire_ob record;
  record.uid = 1;
  record.parentId = 0;
  record.name = L"";
  record.objType = 0;
  record.options = 0;
  record.lastTimeStamp = 0;
  bag.Get(record.propBag, CWireObject::ePropNone, false);
  return record;
}

ZEP::ZEPi::InfoWireObjects* OneRecord(const CWireObject& bag) {
  auto* objects = new ZEP::ZEPi::InfoWireObjects;
  objects->length(1);
  (*objects)[0] = Record(bag);
  return objects;
}

class Store : public POA_ZEP::ZEPi::InfoStore {
 public:
  CORBA::Long query(CORBA::Long flags, const CORBA::WChar* text, ZEP::ZEPi::InfoWireObjects_out objects) override {
    const SWCharString received = Dunlib400::SZEPString::FromWire(text);
    Expect(received, ZepTest::kWideQuery);
    if (flags == ZepTest::kRaiseAbuse)
      Zeplibhelper400::abuse(__FILE__, 5, nullptr, 1, received.c_str(), nullptr, nullptr, nullptr);
    Dunlib400::CSmartRefCountPtr<CWireObject> bag(new CWireObject(TypeHolder::URL_VERSION_3));
    bag->SetPropString(ZepTest::kWidePropertyName, received, 0);
    objects = OneRecord(*bag);
    return 1;
  }

  CORBA::Long commit(CORBA::Long, const ZEP::ZEPi::InfoWireObjects& objects,
                     ZEP::ZEPi::InfoWireObjects_out committed) override {
    if (objects.length() != 1) throw CORBA::BAD_PARAM();
    const Dunlib400::CSmartRefCountPtr<CWireObject> bag(new CWireObject(objects[0].propBag, TypeHolder::URL_VERSION_3));
    SWCharString value;
    bag->GetPropString(ZepTest::kWidePropertyName, value);
    Expect(value, ZepTest::kWideValue);
    committed = OneRecord(*bag);
    return 1;
  }

  CORBA::Long register_query(CORBA::Long, const CORBA::WChar*, CORBA::Long,
                             ZEP::ZEPi::InfoCollectionListener_ptr) override { throw CORBA::NO_IMPLEMENT(); }
  void unregister_query(CORBA::Long) override { throw CORBA::NO_IMPLEMENT(); }
  CORBA::Long prepare_commit(CORBA::Long, ZEP::ZEPi::InfoWireObjectIDs_out) override { throw CORBA::NO_IMPLEMENT(); }
  void free() override {}
};

}  // namespace

int main() {
  return ZepTest::ServePoaObjects([](CORBA::ORB_ptr, PortableServer::POA_ptr poa) {
    return std::vector<CORBA::Object_var>{ZepTest::Activate(poa, new Store)};
  });
}
