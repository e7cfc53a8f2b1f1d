/*
 * Both checks get a fresh service from NewStore, wrap it in a proxy and send it one fixed query
 * through QueryStore, which reduces the reply to a row count and the server name in the first row.
 * ShowManagedStores compares these names across separate services, ShowFailover across two calls
 * on the same proxy. The results therefore depend on the servers filling in SI_SERVER_NAME.
 */
#include "managedstores.h"

#include <iostream>
#include <set>

#include <dunlib/szepstring.h>
#include <zep_i_proxy.h>
#include <zepframework/managedservice.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>

#include "infostorehelper.h"
#include "sampleinfostore.h"

namespace ZepDemo {
namespace {

using Dunlib400::SWCharString;
using Zeplibhelper400::ManagedService;

constexpr const wchar_t* kQuery = L"SELECT SI_ID, SI_NAME, SI_DESCRIPTION FROM KX_INFOOBJECTS";
// Serves both as the number of services requested and as the number of distinct server names
// expected.
constexpr int kStores = 2;

// A new managed InfoStore of the kind in the user's session.
ManagedService::Ptr NewStore(Zeplibhelper400::IServiceMgr& manager, const SWCharString& cms, const SWCharString& kind,
                             const DemoSession& session, InfoStoreHelperFactory& helpers) {
  Zeplibhelper400::ServerSpec::Ptr spec(new Zeplibhelper400::ServerSpec(u"", kind, cms));
  return manager.getManagedService(Zeplibhelper400::IManagedService::NEW_ID,
                                   Zeplibhelper400::NativeChar_Services::ZEPi_IInfoStore, spec, session.uri,
                                   session.token, helpers);
}

}  // namespace

StoreAnswer QueryStore(ZEP_ZEPi_InfoStoreEx4_ptr store, CORBA::Long options) {
  ZEP_ZEPi_InfoWireObjects3_var objects;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
  StoreAnswer answer;
  answer.count = store->queryEx3(0, options, kQuery, objects.out(), iterator.out());
  // Without rows there is no property bag to read, so the server name stays empty.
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
    Zeplibhelper400::InfoStoreEx4Proxy store(NewStore(manager, cms, kind, session, helpers));
    const StoreAnswer answer = QueryStore(&store);
    std::cout << "managed InfoStore " << i << ": " << answer.count << " objects from " << answer.server << "\n";
    servers.insert(answer.server);
  }
  // The set drops duplicates: if both services ran on one server it holds one name, and 1 == 2 is
  // false.
  return servers.size() == kStores;
}

bool ShowFailover(Zeplibhelper400::IServiceMgr& manager, const SWCharString& cms, const SWCharString& kind,
                  const DemoSession& session) {
  InfoStoreHelperFactory helpers;
  Zeplibhelper400::InfoStoreEx4Proxy store(NewStore(manager, cms, kind, session, helpers));
  const StoreAnswer first = QueryStore(&store);
  // The flush puts this line out before the second call, which blocks while its server pauses.
  std::cout << "failover proxy, call 1: answered by " << first.server << std::endl;
  const StoreAnswer second = QueryStore(&store, SampleInfoStore::kMarkedQuery);
  std::cout << "failover proxy, call 2 (marked): answered by " << second.server << std::endl;
  // Empty names are ruled out first, since an empty and a filled name would also count as
  // different.
  return !first.server.empty() && !second.server.empty() && first.server != second.server;
}

}  // namespace ZepDemo
