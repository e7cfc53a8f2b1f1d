// AbstractNewServerHandler: the service cache, filing with services and pinger, lookups by service.

#include "zepframework/abstractnewserverhandler.h"

#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <dunlib/stime.h>
#include <zeplibhelper/servicenames.h>

#include "frameworkassert.h"
#include "outofmemory.h"
#include "remoteserverobjects.h"
#include "../records/serverbagproperties.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;
using detail::TextOf;
using Dunlib400::SIArray;

namespace {

// Finds servers by the service they host by joining two caches: the base class's server bags and
// m_serviceCache, whose bags pair a cluster and server with one service name. buildServerInfo
// fills both from the directory's rows and the servers' own factories. With a service name in the
// spec, queryServer matches the base results against the service cache and hands out new bags
// marked with that service. selectServer reads the mark to find the strategy registered through
// addServiceHandler. A server whose service listing fails is still filed, but as INVALID_FAILED.
constexpr const char* kSource = "AbstractNewServerHandler";

QBSet::Ptr NewServiceCache(const SIArray<int32_t>& indexes, const SIArray<QBComparator>& comparators) {
  return CallOrThrowOutOfMemory([&] { return QBSet::Ptr(new QBSet(indexes, comparators)); });
}

QBSet::Ptr NewDefaultServiceCache() {
  return NewServiceCache(SIArray<int32_t>{detail::kPropClusterName, detail::kPropServer, detail::kPropService},
                         SIArray<QBComparator>{defaultComparator, defaultComparator, defaultComparator});
}

}  // namespace

// Shared by all handlers of the process and guarded by s_cs. To getServiceNames an empty table
// means "not filled yet", so a directory that returned no rows is asked again on the next call.
Dunlib400::SIMap<AbstractServerHandler::String, AbstractServerHandler::String> AbstractNewServerHandler::s_serviceNames;
Dunlib400::CS_Wrapper AbstractNewServerHandler::s_cs;

AbstractNewServerHandler::AbstractNewServerHandler() : m_serviceCache(NewDefaultServiceCache()) {
  // m_queryIds belongs to the base class, whose constructor has already stored its own default
  // list, so it can be replaced only in the body.
  m_queryIds = DEFAULT_NEW_SERVER_QUERY_IDS;
}

AbstractNewServerHandler::AbstractNewServerHandler(const SIArray<int32_t>& indexes,
                                                   const SIArray<QBComparator>& comparators)
    : AbstractServerHandler(indexes, comparators), m_serviceCache(NewDefaultServiceCache()) {
  m_queryIds = DEFAULT_NEW_SERVER_QUERY_IDS;
}

AbstractNewServerHandler::AbstractNewServerHandler(const SIArray<int32_t>& indexes,
                                                   const SIArray<QBComparator>& comparators,
                                                   const SIArray<int32_t>& serviceIndexes,
                                                   const SIArray<QBComparator>& serviceComparators)
    : AbstractServerHandler(indexes, comparators), m_serviceCache(NewServiceCache(serviceIndexes, serviceComparators)) {
  m_queryIds = DEFAULT_NEW_SERVER_QUERY_IDS;
}

bool AbstractNewServerHandler::isValidServer(const CPropWireObject& server) {
  return server.isLongProp(detail::kPropServerValid) && detail::LongOf(server, detail::kPropServerValid, -1) == VALID;
}

// An empty service leaves its term out and so finds all services filed for the server, which
// clearServerInfo relies on. Cluster and server name are terms even when empty.
bool AbstractNewServerHandler::queryServices(const String& cluster, const String& serverName, const String& service,
                                             BagSet& result) {
  QBQuery::Ptr query = CallOrThrowOutOfMemory([] { return QBQuery::Ptr(new QBQuery()); });
  query->addTerm(detail::kPropClusterName, cluster);
  query->addTerm(detail::kPropServer, serverName);
  if (!service.isEmpty()) query->addTerm(detail::kPropService, service);
  return CallOrThrowOutOfMemory([&] { return m_serviceCache->query(query, result); });
}

// Without a service name this is the base lookup. With one, each server found must also have an
// entry in the service cache: if A, B and C match the spec and only A and C list the service,
// result gets two bags. The final test looks at the whole of result, so the caller should pass an
// empty set.
bool AbstractNewServerHandler::queryServer(const SpecPtr& spec, bool validOnly, BagSet& result) {
  const String service = spec->getServiceName();
  if (service.isEmpty()) return AbstractServerHandler::queryServer(spec, validOnly, result);
  BagSet servers;
  if (!AbstractServerHandler::queryServer(spec, validOnly, servers)) return false;
  for (const BagPtr& server : servers) {
    if (!server->isStringProp(detail::kPropServer)) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to get the server name");
      return false;
    }
    if (!server->isStringProp(detail::kPropClusterName)) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to get cluster name");
      return false;
    }
    BagSet hosting;
    if (!queryServices(TextOf(*server, detail::kPropClusterName), TextOf(*server, detail::kPropServer), service,
                       hosting))
      continue;
    // The service is written on a new bag because the cached one is also found by lookups for
    // other services, which would then see this name on it.
    BagPtr copy =
        CallOrThrowOutOfMemory([&] { return BagPtr(new CPropWireObject(server.get(), TypeHolder::URL_VERSION_0)); });
    copy->SetProperty(detail::kPropService, service);
    CallOrThrowOutOfMemory([&] { result.insert(copy); });
  }
  return !result.empty();
}

// Rows are handled one at a time: stamp, clear the old entries, decide validity, ask the server,
// file. Disabled and failed servers are filed too, so that lookups with validOnly off still find
// them.
void AbstractNewServerHandler::buildServerInfo(const SpecPtr& spec, const String& /*userUri*/,
                                               IDirectory::Ptr& directory) {
  if (!directory) return;
  IDirectory::Rows rows;
  directory->find(spec, TEMP_URI, m_queryIds, 0, rows);
  const int32_t now = Dunlib400::STime::GetCurrentTime().GetTotalMilliseconds();
  for (BagPtr row : rows) {
    if (!row || TextOf(*row, detail::kPropName).isEmpty()) continue;  // would clear every server of the kind
    stampRow(*row, spec, now);
    const String serverName = TextOf(*row, detail::kPropServer);
    SpecPtr rowSpec = CallOrThrowOutOfMemory(
        [&] { return SpecPtr(new ServerSpec(serverName, spec->getKind(), spec->getCMS(), spec->getCluster())); });
    // Must come before addServices: it removes the service entries of this server, and run later
    // it would remove the new ones as well.
    clearServerInfo(rowSpec);
    setServerValidity(row);
    if (m_pingerNeeded && isValidServer(*row)) setPinger(row);
    // Validity is tested again because setPinger may just have lowered it to INVALID_FAILED; the
    // server is then not called a second time.
    if (isValidServer(*row)) addServices(row, spec->getCluster(), serverName);
    addServer(row);
  }
}

// Only the disabled flag decides here, with true as the fallback when it can't be read. Whether
// the server answers shows later, when setPinger or addServices calls its factory.
void AbstractNewServerHandler::setServerValidity(BagPtr& server) {
  const bool disabled = detail::BoolOf(*server, detail::kPropDisabled, true);
  server->SetProperty(detail::kPropServerValid, disabled ? INVALID : VALID);
}

// The names arrive in one getServices call before the first entry is added, so a failure of that
// call files no services. The entries carry the three properties that queryServices asks for.
void AbstractNewServerHandler::addServices(BagPtr& server, const String& cluster, const String& serverName) {
  if (!isValidServer(*server)) return;
  const String ior = TextOf(*server, detail::kPropServerIor);
  STRACE(1, u"addServices(): ior = %1", ior);
  const auto listServices = [&](ImplServ_YORVFactory_ptr factory) {
    ZEP_SeqNames_var names = factory->getServices();
    for (CORBA::ULong i = 0; i < names->length(); ++i) {
      BagPtr service = CallOrThrowOutOfMemory([] { return BagPtr(new CPropWireObject()); });
      service->SetProperty(detail::kPropClusterName, cluster);
      service->SetProperty(detail::kPropServer, serverName);
      service->SetProperty(detail::kPropService, Dunlib400::SZEPString::FromWire(names[i].in()));
      CallOrThrowOutOfMemory([&] { m_serviceCache->add(service); });
    }
  };
  if (!detail::CallServerFactory(TextOf(*server, detail::kPropName), ior, callTimeout(), listServices))
    server->SetProperty(detail::kPropServerValid, INVALID_FAILED);
}

// Stores the pinger's reference as text in the bag. A nil reference leaves the property unset and
// the server valid.
void AbstractNewServerHandler::setPinger(BagPtr& server) {
  if (!isValidServer(*server)) return;
  const String ior = TextOf(*server, detail::kPropServerIor);
  STRACE(1, u"setPinger(): ior = %1", ior);
  try {
    ImplServ_YORVFactory_var factory = detail::BoundedFactory(ior, callTimeout());
    const Dunlib400::SZEPString name{std::u16string_view(ZEP_Char_Services::PING_IPinger)};
    CORBA::Object_var pinger = factory->newService(name.wchar(), L"");
    if (!CORBA::is_nil(pinger)) server->SetProperty(SERVER_PINGER, detail::ObjectToString(pinger));
  } catch (const ImplServ_YORVFactory::connection_failure& e) {
    // The factory answered but could not supply the pinger, so the server stays valid without one
    // and its services are still listed.
    STRACE(1, u"setPinger: server= %1, ior = %2, exception: %3", TextOf(*server, detail::kPropName), ior,
           detail::ReasonOf(e));
  } catch (const CORBA::SystemException& e) {
    STRACE(1, u"setPinger(): server= %1, ior = %2, system exception: %3", TextOf(*server, detail::kPropName), ior,
           detail::ReasonOf(e));
    // Here the call itself failed, so the server is marked as failed and buildServerInfo skips its
    // services.
    server->SetProperty(detail::kPropServerValid, INVALID_FAILED);
  }
}

// Service entries are matched by cluster and name alone; the spec's kind and CMS narrow only the
// base class's part.
void AbstractNewServerHandler::clearServerInfo(const SpecPtr& spec) {
  AbstractServerHandler::clearServerInfo(spec);
  BagSet services;
  if (queryServices(spec->getCluster(), spec->getName(), String(), services))
    CallOrThrowOutOfMemory([&] { m_serviceCache->removeAll(services); });
}

// The first bag's kind and service stand for the whole set, so the candidates should come from one
// lookup. A lone candidate is returned without asking a strategy. Without a strategy that handles
// selection, the key is kind and service joined: "K" and "S" give "K:S".
AbstractServerHandler::BagPtr AbstractNewServerHandler::selectServer(const BagSet& servers) {
  if (servers.empty()) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"servers.GetCount() != 0", u"the server count should greater than 0");
    return BagPtr();
  }
  if (servers.size() == 1) return *servers.begin();
  const CPropWireObject& first = **servers.begin();
  const String kind = TextOf(first, detail::kPropServerKind);
  const String service = TextOf(first, detail::kPropService);
  const auto strategy = m_serviceHandlers.find(service);
  if (strategy != m_serviceHandlers.end() && strategy->second && strategy->second->handlesSelection())
    return strategy->second->selectServer(servers);
  return selectServerEx(servers, kind + u":" + service.view());
}

// A service with no handler, or with a null one, counts as available.
bool AbstractNewServerHandler::isServiceAvailable(BagPtr& server, const String& serviceName) {
  const auto strategy = m_serviceHandlers.find(serviceName);
  return strategy == m_serviceHandlers.end() || !strategy->second ||
         strategy->second->isServiceAvailable(server, serviceName);
}

// A second handler for the same name replaces the first. Null may be stored, since both readers of
// the map test for it.
void AbstractNewServerHandler::addServiceHandler(const String& serviceName, const IServiceHandler::Ptr& handler) {
  CallOrThrowOutOfMemory([&] { m_serviceHandlers[serviceName] = handler; });
}

}  // namespace Zeplibhelper400
