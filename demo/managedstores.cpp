#include "managedstores.h"

#include <iostream>
#include <set>

#include <dunlib/szepstring.h>
#include <zepframework/managedservice.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>

#include "infostorehelper.h"

namespace ZepDemo {
namespace {

using Dunlib400::SWCharString;
using Zeplibhelper400::ManagedService;

constexpr const wchar_t* kQuery = L"SELECT SI_ID, SI_NAME, SI_DESCRIPTION FROM KX_INFOOBJECTS";
constexpr int kStores = 2;

// The service's current stub, taken under the session's read lock.
ZEP_ZEPi_InfoStoreEx4_ptr StubOf(const ManagedService::Ptr& service) {
  Zeplibhelper400::ManagedServiceLockHelper held(service);
  service->checkState();
  return ZEP_ZEPi_InfoStoreEx4::_narrow(service->getStub());
}

}  // namespace

StoreAnswer QueryStore(ZEP_ZEPi_InfoStoreEx4_ptr store) {
  ZEP_ZEPi_InfoWireObjects3_var objects;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
  StoreAnswer answer;
  answer.count = store->queryEx3(0, 0, kQuery, objects.out(), iterator.out());
  if (objects->length() > 0) {
    const Dunlib400::CSmartRefCountPtr<Zeplibhelper400::CWireObject> bag(
        new Zeplibhelper400::CWireObject(Dunlib400::SAsciiString(objects[0].propBag.in())));
    SWCharString server;
    bag->GetPropString(u"SI_SERVER_NAME", server);
    server.copyTo(answer.server);
  }
  return answer;
}

bool ShowManagedStores(Zeplibhelper400::IServiceMgr& manager, const SWCharString& cms, const SWCharString& kind,
                       const DemoSession& session) {
  InfoStoreHelperFactory helpers;
  std::set<std::string> servers;
  for (int i = 1; i <= kStores; ++i) {
    Zeplibhelper400::ServerSpec::Ptr spec(new Zeplibhelper400::ServerSpec(u"", kind, cms));
    const ManagedService::Ptr service =
        manager.getManagedService(Zeplibhelper400::IManagedService::NEW_ID,
                                  Zeplibhelper400::NativeChar_Services::ZEPi_IInfoStore, spec, session.uri,
                                  session.token, helpers);
    ZEP_ZEPi_InfoStoreEx4_var store = StubOf(service);
    if (CORBA::is_nil(store)) {
      std::cerr << "demo_client: the managed InfoStore is not an InfoStoreEx4\n";
      return false;
    }
    const StoreAnswer answer = QueryStore(store);
    std::cout << "managed InfoStore " << i << ": " << answer.count << " objects from " << answer.server << "\n";
    servers.insert(answer.server);
  }
  return servers.size() == kStores;
}

}  // namespace ZepDemo
