#ifndef ZEPDEMO_MANAGEDSTORES_H
#define ZEPDEMO_MANAGEDSTORES_H

// The demo's managed InfoStores: the service manager is asked twice for a
// new InfoStore of the kind on the CMS (IManagedService::NEW_ID, so each
// request makes a service of its own, placed round robin) inside the user's
// session; each is queried through a failover proxy (InfoStoreEx4Proxy,
// queryEx3), and the server named in its rows is printed:
//
//   managed InfoStore 1: 5 objects from demo.SampleServer
//   managed InfoStore 2: 5 objects from demo.SampleServer2
//
// ShowFailover then calls twice through one proxy of a third such service.
// The second query is marked: its server pauses before it answers, the demo
// script stops that server by its PID meanwhile, and the proxy's call is
// answered by the other server:
//
//   failover proxy, call 1: answered by demo.SampleServer
//   failover proxy, call 2 (marked): answered by demo.SampleServer2

#include <string>

#include <dunlib/swcharstring.h>
#include <zepframework/iservicemgr.h>
#include <zepinames.h>

#include "demologon.h"

namespace ZepDemo {

struct StoreAnswer {
  CORBA::Long count = 0;
  std::string server;  // SI_SERVER_NAME of the first row
};

StoreAnswer QueryStore(ZEP_ZEPi_InfoStoreEx4_ptr store, CORBA::Long options = 0);

// True when both services answered and two different servers served them.
// Failures of the manager, the session or the servers pass on.
bool ShowManagedStores(Zeplibhelper400::IServiceMgr& manager, const Dunlib400::SWCharString& cms,
                       const Dunlib400::SWCharString& kind, const DemoSession& session);

// True when both calls were answered, by two different servers.
bool ShowFailover(Zeplibhelper400::IServiceMgr& manager, const Dunlib400::SWCharString& cms,
                  const Dunlib400::SWCharString& kind, const DemoSession& session);

}  // namespace ZepDemo

#endif
