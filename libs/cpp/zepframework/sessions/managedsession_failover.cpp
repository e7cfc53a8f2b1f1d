// ManagedSession: server choice and failover of its services.

#include <dunlib/logger.h>
#include <zeplibhelper/propertynames.h>

#include "frameworkmessages.h"
#include "managedsession.h"
#include "managedsessions.h"
#include "../lock/mrwlockhelper.h"
#include "outofmemory.h"
#include "../manager/servicemgr.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "ManagedSession";
constexpr int32_t kPropServerPref = 3237;  // SI_SERVER_PREF
constexpr const char16_t* kCMSKind = u"aps";

using Lock = MRWLockHelper<ManagedSession>;

// The kind is compared without regard to case, so u"APS" counts as a central server as well.
bool IsCentralServer(const ServerSpec& spec) { return spec.getKind().compareNoCase(kCMSKind) == 0; }

// Keeps SI_SERVER_PREF at "unpreferred" in a spec's bag for a scope, so that
// the spec's current server is avoided.
class AvoidCurrentServer {
 public:
  // Takes its own counted reference to the bag, so the destructor removes the property from the
  // same bag it was set on.
  explicit AvoidCurrentServer(ServerSpec& spec) : m_bag(spec.getAdditionalConfig()) {
    m_bag->SetPropShort(kPropServerPref, static_cast<int16_t>(ServerSpec::SERVER_UNPREFERRED), 0);
  }
  ~AvoidCurrentServer() { m_bag->RemovePropW(kPropServerPref); }
  AvoidCurrentServer(const AvoidCurrentServer&) = delete;
  AvoidCurrentServer& operator=(const AvoidCurrentServer&) = delete;

 private:
  Dunlib400::CSmartRefCountPtr<CWireObject> m_bag;
};

}  // namespace

// A central server's spec carries the CMS both as its server name and as its CMS: a spec for
// "srv1" under "cmsA" gives name "cmsA", kind aps, CMS "cmsA", in the same cluster.
ServerSpec::Ptr ManagedSession::centralServerSpec(const ServerSpec& spec) const {
  return detail::CallOrThrowOutOfMemory(
      [&] { return ServerSpec::Ptr(new ServerSpec(spec.getCMS(), kCMSKind, spec.getCMS(), spec.getCluster())); });
}

// Tries another server first when replacement is allowed, then hands the service to
// handleConnectionError (stateful, not central) or validateService (the rest). formerCMS is read
// before either can move the session, so the last line can tell whether the other services must
// follow.
void ManagedSession::reValidate(ManagedService& service, bool replaceAllowed, bool callFailed) {
  const ServerSpec::Ptr spec = service.getSvr();
  const String formerCMS = getCMS();
  const bool central = IsCentralServer(*spec);
  // A service that left the map (suspended) missed the session's moves to
  // another CMS: it looks for its server through the session's CMS.
  if (!central && spec->getCMS() != formerCMS) spec->setCMS(formerCMS);
  if (replaceAllowed) {
    // The server a call failed on is failed for every session until a build
    // finds it answering again; a suspended service's server may be back.
    if (callFailed) m_serviceMgr->invalidateServer(spec, service.getURI());
    try {
      // The preference ends with the try block, also on an exception, so the validation further
      // down may choose the current server again.
      AvoidCurrentServer avoid(*spec);
      const String server = m_serviceMgr->validateServer(spec, service.getURI());
      spec->setName(server);
      if (central) spec->setCMS(server);
    } catch (const ZEPFrameworkException& e) {
      // No other valid server under the session's CMS: the validation below
      // looks for one again, through another CMS of the cluster when this one failed.
      STRACE_SOURCE(kSource, 0, u"reValidate(): no other server of kind %1 under cms %2 yet: %3", spec->getKind(),
                    getCMS(), e.details());
      // Sets the session INVALID, which is what makes validateService search for a server instead
      // of going straight to the service.
      invalidateServer(spec);
    }
  }
  if (spec->getKind() != kCMSKind && service.getHelper()->isStateful())
    handleConnectionError(service);
  else
    validateService(service);
  if (central && getCMS().compareNoCase(formerCMS) != 0) adoptCMS();
}

// Loops until the service validates or no fallback is left. For a session alive on entry, the
// first failure only invalidates the server and tries again. A second one, with the CMS known as
// failed, switches spec to the central server, and a later one is thrown. A session not alive on
// entry skips the first step.
void ManagedSession::validateService(ManagedService& service) {
  ServerSpec::Ptr spec = service.getSvr();
  const bool aliveOnEntry = isAlive();
  bool failedBefore = false;
  bool centralServerTried = false;
  for (;;) {
    try {
      while (getState() == INVALID && !m_serviceMgr->hasValidServer(spec)) {
        const String former = spec->getName();
        const String chosen = validateServer(spec, getURI());
        if (chosen != former) {
          if (IsCentralServer(*spec)) {
            adoptCMS();
          } else {
            // The service leaves the map before its spec is renamed; putService enters it again
            // once it has validated.
            removeService(service);
            spec->setName(chosen);
          }
        }
        // When spec was the central server, only the CMS has been settled so far: the loop goes on
        // with the service's own spec, now under the new CMS.
        if (service.getSvr() == spec) break;
        spec = service.getSvr();
      }
      if (getState() == INVALID) {
        setState(ALIVE);
        m_pool->validate(*this);
      }
      service.validate();
      putService(ManagedService::Ptr(&service, Dunlib400::AddRef));
      return;
    } catch (const ZEPFrameworkException&) {
      if (aliveOnEntry && !failedBefore) {
        failedBefore = true;
      } else if (IsCentralServer(*spec)) {
        // The services go into this local and are let go as the rethrow unwinds, since no CMS is
        // left to serve them.
        ServiceMap dropped = takeServices();
        throw;
      } else if (!centralServerTried && m_serviceMgr->hasFailedServer(centralServerSpec(*spec))) {
        // The session's CMS failed a call, a logon or a liveness check: the
        // session moves to another CMS of the cluster.
        centralServerTried = true;
        spec = centralServerSpec(*spec);
      } else {
        throw;
      }
    }
    invalidateServer(spec);
  }
}

void ManagedSession::handleConnectionError(ManagedService& service) {
  Lock write(this, Lock::WRITE);
  // removeService may drop the map's reference, so this one keeps the service alive until it is
  // put back or the failure is reported.
  ManagedService::Ptr self(&service, Dunlib400::AddRef);
  removeService(service);
  try {
    service.validate();
    putService(self);
    return;
  } catch (const ZEPFrameworkException& failure) {
    const String server = service.getSvr()->getName();
    // Keys are collected first and erased later, because erasing from m_services inside the
    // range-for could invalidate its iterator.
    std::vector<ServiceKey> killed;
    for (const auto& [key, other] : m_services) {
      if (other->getSvr()->getName() != server) continue;
      if (other->getHelper()->isStateful()) {
        STRACE_SOURCE(kSource, 0, u"(handleConnectionError:1):killing %1:", other->toString());
        other->kill(failure);
        killed.push_back(key);
      } else if (!other->getSvr()->wasReplaceAllowed()) {
        STRACE_SOURCE(kSource, 0, u"(handleConnectionError:2):suspending %1:", other->toString());
        other->suspend(failure);
      }
    }
    ServiceMap dropped;  // released after the lock
    for (const ServiceKey& key : killed) {
      auto found = m_services.find(key);
      dropped.emplace(key, found->second);
      m_services.erase(found);
    }
    m_serviceMgr->invalidateServer(service.getSvr(), getURI());
    throw ZEPFrameworkException(ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION, failure.toString().c_str(),
                                detail::kMsgCommunication, server.c_str());
  }
}

// The first attempt runs without the session's lock. If it fails, a central server is left as it
// is, while any other kind gets one more attempt under the lock after the CMS was checked, and a
// second failure reaches the caller.
void ManagedSession::redirectServer(ServerSpec::Ptr& spec) {
  try {
    m_serviceMgr->redirectServer(spec, getURI());
    m_pool->setServerRedirected(true);
    return;
  } catch (const ZEPFrameworkException& e) {
    if (IsCentralServer(*spec)) {
      STRACE_SOURCE(kSource, 0,
                    u"redirectServer: this will happen only if all the CMSes dies. Ignore since it is best effort: %1",
                    e.details());
      return;
    }
  }
  Lock write(this, Lock::WRITE);
  try {
    // If the session is alive under "cmsB" while spec still says "cmsA", it has already moved:
    // spec only takes over "cmsB" and no new validation is needed.
    if (spec->getCMS() == getCMS() || !isAlive()) revalidateCMS(spec);
    spec->setCMS(getCMS());
    m_serviceMgr->redirectServer(spec, getURI());
    m_pool->setServerRedirected(true);
  } catch (const ZEPFrameworkException& e) {
    STRACE_SOURCE(kSource, 0, u"redirectServer: best effort: %1", e.details());
    throw;
  }
}

void ManagedSession::revalidateCMS(const ServerSpec::Ptr& spec) {
  const ServerSpec::Ptr central = centralServerSpec(*spec);
  if (m_serviceMgr->hasValidServer(central)) return;
  Lock write(this, Lock::WRITE);
  const String formerCMS = getCMS();
  // Must run before validateServer: the pool erases the entry whose key it builds from the
  // session, and that key still has to hold the former CMS. The validate call below then enters
  // the session under the new one.
  invalidateServer(central);
  validateServer(central, getURI());
  setState(ALIVE);
  m_pool->validate(*this);
  if (getCMS() != formerCMS) adoptCMS();
}

// A failed "srv1" invalidates the services on that server; a failed central server "cmsA" also
// invalidates those on other servers under "cmsA".
void ManagedSession::invalidateServer(const ServerSpec::Ptr& failed) {
  {
    Lock write(this, Lock::WRITE);
    const bool central = IsCentralServer(*failed);
    for (const auto& entry : m_services) {
      const ManagedService::Ptr& service = entry.second;
      if (service->getSvr()->getName() == failed->getName() || (central && service->getCMS() == failed->getCMS()))
        service->invalidate();
    }
    setState(INVALID);
    m_pool->invalidate(failed, *this);
  }
}

// Walks distinctServices() and not m_services, because putService writes to the map. Services on
// other servers only change their CMS; a central one also takes the CMS as its server name and so
// is put in again.
void ManagedSession::adoptCMS() {
  const String cms = getCMS();
  for (const ManagedService::Ptr& service : distinctServices()) {
    service->getSvr()->setCMS(cms);
    if (!IsCentralServer(*service->getSvr())) continue;
    service->getSvr()->setName(cms);
    putService(service);
  }
}

ManagedSession::String ManagedSession::validateServer(const ServerSpec::Ptr& spec, const String& uri) {
  const String name = m_serviceMgr->validateServer(spec, uri);
  if (!IsCentralServer(*spec)) return name;
  setCMS(name);
  if (!getToken().empty()) reconnectCMS(spec, name, RELOGON_RETRIES, true);
  // Not name: the re-logon may have followed a redirect, for instance from "cmsB" to "cmsC", and
  // the session is then on "cmsC".
  return getCMS();
}

}  // namespace Zeplibhelper400
