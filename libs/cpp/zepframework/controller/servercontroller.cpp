// ServerController: construction, the handler map, the forwards to single
// handlers, the CMS records, the keep-alive ping and the rounds over every handler.

#include "zepframework/servercontroller.h"

#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <zepframework/pjsserverhandler.h>
#include <zepframework/serverkinds.h>
#include <zeplibhelper/remotetimeout.h>

#include "../lock/escalatinglock.h"
#include "frameworkassert.h"
#include "outofmemory.h"
#include "../records/serverbagproperties.h"
#include "../manager/servicemgr.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;
using detail::EscalatingLock;

namespace {

constexpr const char* kSource = "ServerController";

}  // namespace

// The central-server handler and the default handler are held twice, as typed members and as map
// entries, so later calls reach them without a map lookup. If either allocation fails, both
// members are reset before the out-of-memory error is raised.
ServerController::ServerController(ServiceMgr* owner) : m_owner(owner) {
  try {
    m_cmsHandler = CMSServerHandler::Ptr(new CMSServerHandler());
    m_defaultHandler = AbstractServerHandler::Ptr(new AbstractServerHandler());
  } catch (const std::bad_alloc&) {
    m_cmsHandler = CMSServerHandler::Ptr();
    m_defaultHandler = AbstractServerHandler::Ptr();
    detail::ThrowOutOfMemory();
  }
  CallOrThrowOutOfMemory([&] {
    // AddRef gives the map entry its own reference. The typed member already owns one to the same
    // object, and without a second one the two smart pointers would release a single reference
    // twice.
    m_handlers[ServerKinds::CMS] = IServerHandler::Ptr(m_cmsHandler.get(), Dunlib400::AddRef);
    m_handlers[ServerKinds::PJS] = IServerHandler::Ptr(new PJSServerHandler());
    m_handlers[ServerKinds::UNSPECIFIED] = IServerHandler::Ptr(m_defaultHandler.get(), Dunlib400::AddRef);
  });
}

ServerController::~ServerController() {
  m_directory = IDirectory::Ptr();
  m_defaultHandler = AbstractServerHandler::Ptr();
  m_cmsHandler = CMSServerHandler::Ptr();
  m_handlers.clear();
}

// Replaces an entry already present for the kind, including a default that getHandler stored. Only
// the map changes: registering under ServerKinds::CMS affects what getHandler returns, while the
// calls made through m_cmsHandler keep using the handler built in the constructor.
void ServerController::registerHandler(const String& serverKind, const IServerHandler::Ptr& handler) {
  std::lock_guard<Dunlib400::CS_Wrapper> guard(m_mapLock);
  CallOrThrowOutOfMemory([&] { m_handlers[serverKind] = handler; });
}

// A kind seen for the first time is bound to the default handler, and that binding is stored, so a
// lookup can add an entry to the map. Several kinds may therefore share one handler object until
// registerHandler overwrites their entries.
IServerHandler::Ptr ServerController::getHandler(const String& serverKind) {
  std::lock_guard<Dunlib400::CS_Wrapper> guard(m_mapLock);
  const auto found = m_handlers.find(serverKind);
  if (found != m_handlers.end()) return found->second;
  IServerHandler::Ptr handler(m_defaultHandler.get(), Dunlib400::AddRef);
  CallOrThrowOutOfMemory([&] { m_handlers[serverKind] = handler; });
  return handler;
}

// Returns a copy so that callers can loop over the handlers without holding the map lock. The
// default handler appears once for each kind bound to it, so one object can occur several times in
// the result.
Dunlib400::SIArray<IServerHandler::Ptr> ServerController::handlers() {
  Dunlib400::SIArray<IServerHandler::Ptr> copy;
  std::lock_guard<Dunlib400::CS_Wrapper> guard(m_mapLock);
  CallOrThrowOutOfMemory([&] {
    copy.reserve(m_handlers.size());
    for (const auto& [kind, handler] : m_handlers) copy.push_back(handler);
  });
  return copy;
}

void ServerController::setDirectory(const IDirectory::Ptr& directory) {
  std::lock_guard<std::mutex> guard(m_directoryLock);
  m_directory = directory;
}

// The returned pointer is the caller's own reference: a request that has fetched the directory
// goes on using it even if setDirectory installs another one meanwhile.
IDirectory::Ptr ServerController::directory() {
  std::lock_guard<std::mutex> guard(m_directoryLock);
  return m_directory;
}

void ServerController::setBootstrapDirectory(const IDirectory::Ptr& directory) {
  EscalatingLock held(m_owner, EscalatingLock::WRITE);
  m_cmsHandler->setBootstrapDirectory(directory);
}

void ServerController::buildBootstrapCMSInfo(const String& clusterName) {
  m_cmsHandler->buildBootstrapCMSInfo(clusterName);
}

void ServerController::buildCMSServerInfo(const SpecPtr& spec, const String& userUri) {
  IDirectory::Ptr defaultDirectory = directory();
  m_cmsHandler->buildServerInfo(spec, userUri, defaultDirectory);
}

void ServerController::getCMSServers(BagSet& result) {
  EscalatingLock held(m_owner, EscalatingLock::READ);
  CallOrThrowOutOfMemory([&] { m_cmsHandler->getServers()->bags(result); });
}

// Looks only at cached records and never starts a build, so false can also mean that nothing has
// been loaded for this spec yet.
bool ServerController::hasValidServer(const SpecPtr& spec) {
  IServerHandler::Ptr handler = getHandler(spec->getKind());
  EscalatingLock held(m_owner, EscalatingLock::READ);
  BagSet found;
  return handler->queryServer(spec, true, found);
}

bool ServerController::hasFailedServer(const SpecPtr& spec) {
  IServerHandler::Ptr handler = getHandler(spec->getKind());
  EscalatingLock held(m_owner, EscalatingLock::READ);
  BagSet found;
  // The lookup asks for records whether valid or not, because a valid-only one would leave out
  // those the filter is after. Its return value is ignored, since the answer depends on what
  // remains after filtering.
  handler->queryServer(spec, false, found);
  AbstractServerHandler::filterServers(found, AbstractServerHandler::INVALID_FAILED);
  return !found.empty();
}

bool ServerController::getClusterMembers(const SpecPtr& spec, bool validOnly, Dunlib400::SIArray<String>& names) {
  names.clear();
  BagSet found;
  {
    // The inner block limits the read lock to the query; the names are extracted after it is
    // released.
    EscalatingLock held(m_owner, EscalatingLock::READ);
    m_cmsHandler->queryCluster(spec, validOnly, found);
  }
  for (const QBSet::BagPtr& record : found) {
    // A record without a string server name is skipped, so names can be shorter than found, and
    // the method returns false if no record had one.
    if (record->isStringProp(AbstractServerHandler::SERVER_NAME))
      CallOrThrowOutOfMemory([&] { names.push_back(detail::TextOf(*record, AbstractServerHandler::SERVER_NAME)); });
  }
  return !names.empty();
}

bool ServerController::isClusterCMS(const SpecPtr& spec, const String& name) {
  // An empty cluster or name gives false at once, before a spec is built or the lock taken.
  if (spec->getCluster().isEmpty() || name.isEmpty()) return false;
  SpecPtr cms = CallOrThrowOutOfMemory(
      [&] { return SpecPtr(new ServerSpec(name, ServerKinds::CMS, name, spec->getCluster())); });
  EscalatingLock held(m_owner, EscalatingLock::READ);
  BagSet found;
  // Validity is not required, so a central server that is cached but currently marked invalid
  // still counts as belonging to the cluster.
  return m_cmsHandler->queryServer(cms, false, found);
}

// getHandler takes and releases the map lock before the owner's lock is requested. Keep it so:
// getYORVFactoryIOR calls getHandler while holding the owner's lock, and waiting for that lock
// with the map lock held would reverse the order and could deadlock.
void ServerController::invalidateServer(const SpecPtr& spec) {
  IServerHandler::Ptr handler = getHandler(spec->getKind());
  EscalatingLock held(m_owner, EscalatingLock::WRITE);
  handler->invalidateServer(spec);
}

void ServerController::clearServerInfo(const SpecPtr& spec) {
  IServerHandler::Ptr handler = getHandler(spec->getKind());
  EscalatingLock held(m_owner, EscalatingLock::WRITE);
  handler->clearServerInfo(spec);
}

void ServerController::addCMSServers(const BagSet& records) {
  EscalatingLock held(m_owner, EscalatingLock::READ);
  // The check runs under the read lock, so the write lock is needed only when some record is new.
  // After escalation the whole set is passed on, known records included.
  if (!m_cmsHandler->hasUnknownCMS(records)) return;
  held.escalate();
  m_cmsHandler->addCMSServers(records);
}

// Best effort: a failure is traced and goes no further. An empty name, an empty session list or a
// central server without a ping IOR ends the call silently.
void ServerController::ping(const String& cmsName, const SeqSessionIds& sessionIds) {
  if (cmsName.isEmpty() || sessionIds.length() == 0) return;
  try {
    String ior;
    {
      // The lock covers only the IOR lookup. Holding it during the remote call would make writers
      // wait for a slow central server.
      EscalatingLock held(m_owner, EscalatingLock::READ);
      ior = m_cmsHandler->getPingIOR(cmsName);
    }
    if (ior.isEmpty()) return;
    CORBA::ORB_var orb = m_owner->getORB();
    CORBA::Object_var object = orb->string_to_object(Dunlib400::SZEPString(ior).narrow());
    // The time-out is set before _narrow, because narrowing may itself contact the server to check
    // its type.
    object = SetTimeoutOnRemoteObject(object, orb, AbstractServerHandler::REMOTE_TIMEOUT_IN_MILLISECONDS);
    PingerEx_var pinger = PingerEx::_narrow(object);
    if (!CORBA::is_nil(pinger)) pinger->PingEx(sessionIds);
  } catch (...) {
    STRACE_SOURCE(kSource, 1, u"ping(): catch exception when pinging CMS = %1", cmsName);
  }
}

void ServerController::manageCache() {
  // The handler list is copied before the write lock is taken, so the map lock is not held while
  // handlers work on their caches.
  const Dunlib400::SIArray<IServerHandler::Ptr> all = handlers();
  EscalatingLock held(m_owner, EscalatingLock::WRITE);
  for (const IServerHandler::Ptr& handler : all) {
    // The catch is inside the loop so that a handler that throws does not keep the remaining ones
    // from their turn.
    try {
      handler->manageCache();
    } catch (...) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"manageCache(): unknown exception");
    }
  }
}

// Works on a copy of the list and takes no owner's lock here. An exception from one handler ends
// the round and passes to the caller.
void ServerController::pingServers() {
  for (const IServerHandler::Ptr& handler : handlers()) handler->pingServers();
}

}  // namespace Zeplibhelper400
