// PJSServerHandler: per-service factories and the pings with the sessions' service ids.

#include "zepframework/pjsserverhandler.h"

#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <pingernames.h>
#include <zepframework/servicemgrfactory.h>

#include "frameworkassert.h"
#include "../lock/mrwlockhelper.h"
#include "outofmemory.h"
#include "remoteserverobjects.h"
#include "../records/serverbagproperties.h"
#include "../manager/servicemgr.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;
using detail::TextOf;
using Dunlib400::SIArray;

namespace {

constexpr const char* kSource = "PJSServerHandler";

// The length test rejects a name that is nothing but the suffix.
bool IsFactoryName(const Dunlib400::SWCharString& service) {
  return service.length() > static_cast<size_t>(PJSServerHandler::FACTORY_SUFFIX_LENGTH) &&
         service.endsWith(PJSServerHandler::FACTORY_SUFFIX);
}

// What one server's ping needs: the IOR is collected under the manager's lock, the session ids are
// filled in later by getServiceInfo.
struct PingTarget {
  Dunlib400::SWCharString pingerIor;
  Dunlib400::SISet<Dunlib400::SWCharString> ids;
};

}  // namespace

PJSServerHandler::PJSServerHandler() { initialize(); }

PJSServerHandler::PJSServerHandler(const SIArray<int32_t>& indexes, const SIArray<QBComparator>& comparators,
                                   const SIArray<int32_t>& serviceIndexes,
                                   const SIArray<QBComparator>& serviceComparators)
    : AbstractNewServerHandler(indexes, comparators, serviceIndexes, serviceComparators) {
  initialize();
}

void PJSServerHandler::initialize() {
  m_pingerNeeded = true;
  m_queryIds = PJS_QUERY_IDS;
}

// The base class files the services first; they are then queried back, and those with a factory
// name are requested from the server's factory in a single remote call. The IORs of the returned
// stubs go into the service bags, where getServerIOR reads them.
void PJSServerHandler::addServices(BagPtr& server, const String& cluster, const String& serverName) {
  AbstractNewServerHandler::addServices(server, cluster, serverName);
  BagSet services;
  if (!queryServices(cluster, serverName, String(), services)) return;
  SIArray<BagPtr> factories;
  ZEP_SeqNames names;
  ZEP_SeqNames uris;
  for (const BagPtr& service : services) {
    const String name = TextOf(*service, detail::kPropService);
    if (!IsFactoryName(name)) continue;
    CallOrThrowOutOfMemory([&] { factories.push_back(service); });
    const Dunlib400::SZEPString wire(name);
    // Names, uris and factories grow together, since the answer is matched to the service bags by
    // index.
    names.length(names.length() + 1);
    names[names.length() - 1] = wire.wchar();
    uris.length(uris.length() + 1);
    uris[uris.length() - 1] = L"";
  }
  if (factories.empty()) return;
  const String ior = TextOf(*server, detail::kPropServerIor);
  STRACE(1, u"addServices(): ior = %1", ior);
  const auto makeServices = [&](ImplServ_YORVFactory_ptr factory) {
    ImplServ_YORVFactory::SeqObjects_var objects = factory->newServices(names, uris);
    for (size_t i = 0; i < factories.size(); ++i) {
      const auto at = static_cast<CORBA::ULong>(i);
      // The answer may be shorter than the request or hold nil entries. Such a service gets no IOR
      // here, and the others still get theirs.
      if (at < objects->length() && !CORBA::is_nil(objects[at]))
        factories[i]->SetProperty(detail::kPropServerIor, detail::ObjectToString(objects[at]));
      else
        STRACE(1, u"addServices(): service stub null?, server=%1, ior=%2", serverName, ior);
    }
  };
  // False means a transport failure. After a mere refusal the server stays valid, though its
  // factory services got no IOR from this call.
  if (!detail::CallServerFactory(TextOf(*server, detail::kPropName), ior, callTimeout(), makeServices))
    server->SetProperty(detail::kPropServerValid, INVALID_FAILED);
}

// A plain service name is looked up with the factory suffix added. If that service is filed, its
// own IOR decides; the base class answers when it is not filed, when the spec has no service, or
// when the name already ends in the suffix.
bool PJSServerHandler::getServerIOR(const BagPtr& server, const SpecPtr& spec, String& ior) {
  const String service = spec->getServiceName();
  if (!service.isEmpty() && !service.endsWith(FACTORY_SUFFIX)) {
    const String serverName = TextOf(*server, detail::kPropServer);
    const String cluster = TextOf(*server, detail::kPropClusterName);
    BagSet found;
    if (queryServices(cluster, serverName, service + FACTORY_SUFFIX, found)) {
      if (found.size() > 1)
        ZEP_FRAMEWORK_ASSERT(
            kSource, u"false",
            (u"Should only have one service: " + serverName + u", " + service.view() + u", " + cluster.view()).view());
      const BagPtr& factory = *found.begin();
      // A filed factory without an IOR gives false rather than falling back to the base class.
      if (!factory->isStringProp(detail::kPropServerIor)) return false;
      ior = TextOf(*factory, detail::kPropServerIor);
      return true;
    }
  }
  return AbstractNewServerHandler::getServerIOR(server, spec, ior);
}

// Runs in three steps: collect the pinger IORs under the manager's read lock, have the manager
// fill in the session ids, then ping. The remote calls come after the lock is released, so a slow
// server does not hold up threads that need it.
void PJSServerHandler::pingServers() {
  Dunlib400::SIMap<String, PingTarget> toPing;
  const Dunlib400::CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  if (!manager) return;
  {
    MRWLockHelper<ServiceMgr> held(dynamic_cast<ServiceMgr*>(manager.get()), MRWLockHelper<ServiceMgr>::READ);
    BagSet servers;
    CallOrThrowOutOfMemory([&] { m_servers->bags(servers); });
    Dunlib400::SISet<String> seen;
    CallOrThrowOutOfMemory([&] {
      for (const BagPtr& server : servers) {
        const String name = TextOf(*server, detail::kPropServer);
        // Several bags can share a server name; the first one met decides whether the server has a
        // pinger.
        if (!seen.insert(name).second) continue;
        const String pinger = TextOf(*server, SERVER_PINGER);
        if (!pinger.isEmpty()) toPing[name].pingerIor = pinger;
      }
    });
  }
  if (toPing.empty()) return;
  IServiceMgr::ServiceInfo info;
  CallOrThrowOutOfMemory([&] {
    // The manager gets pointers into toPing, so the map must not change until getServiceInfo has
    // returned.
    for (auto& entry : toPing) info[entry.first] = &entry.second.ids;
  });
  manager->getServiceInfo(&info);
  for (const auto& [name, target] : toPing) {
    // A server without session ids has nothing to keep alive and is not called.
    if (target.ids.empty()) continue;
    if (target.pingerIor.isEmpty())
      ZEP_FRAMEWORK_ASSERT(kSource, u"!pingIOR.isEmpty()", u"server's pinger ior should not be empty, server:%1", name);
    // The try block sits inside the loop so that one dead server does not keep the rest from being
    // pinged. The failure is traced, and the server's validity is not changed here.
    try {
      SeqSessionIds ids;
      ids.length(static_cast<CORBA::ULong>(target.ids.size()));
      CORBA::ULong at = 0;
      for (const String& id : target.ids) ids[at++] = Dunlib400::SZEPString(id).wchar();
      CORBA::Object_var object = detail::BoundedObject(target.pingerIor, callTimeout());
      PingerEx_var pinger = PingerEx::_narrow(object);
      // Raised so that a reference of the wrong type takes the same path as a failed ping.
      if (CORBA::is_nil(pinger)) throw CORBA::INV_OBJREF(0, CORBA::COMPLETED_NO);
      pinger->PingEx(ids);
    } catch (...) {
      STRACE(1, u"pingServers(): catch exception when pinging Server = %1", name);
    }
  }
}

}  // namespace Zeplibhelper400
