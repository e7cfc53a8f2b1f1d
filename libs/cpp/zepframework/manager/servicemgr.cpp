/*
 * Ties the manager together by forwarding: session work goes to the pool in m_sessions, server
 * work to the controller in m_controller, and locking to m_lock through the shared lock wrappers.
 * Both helpers are built with a pointer back to the manager. The ORB and BOA stay nil until init
 * has run, so operations that need the ORB depend on init having succeeded. Most operations adopt
 * the calling thread first, for the length of the call.
 */
#include "servicemgr.h"

#include "../lock/lockwrappers.h"
#include "../sessions/managedsessions.h"
#include "managerorbstartup.h"

namespace Zeplibhelper400 {

namespace {

const detail::LockReports kLockReports{"ServiceMgr", u"lock(): this should never happen", u"%1", u"%1"};

}  // namespace

// The members are built in their declared order: lock, controller, pool. The last two receive a
// manager still under construction, so a virtual call through that pointer at this stage would not
// reach a derived class.
ServiceMgr::ServiceMgr()
    : m_lock(new MRWLock), m_controller(new ServerController(this)), m_sessions(new ManagedSessions(this)) {}

// Defined here and not in the header, because destroying m_sessions needs the complete
// ManagedSessions type, which the header only declares.
ServiceMgr::~ServiceMgr() = default;

bool ServiceMgr::init() {
  Dunlib400::JTCAdoptCurrentThread adopted;
  // Starts from the present value, because taking a running ORB does not write the variable; the
  // store below then puts the same number back.
  uint32_t probeTimeoutMs = m_probeTimeoutMs.load();
  const bool started = StartManagerOrb(m_orb, m_boa, probeTimeoutMs);
  m_probeTimeoutMs.store(probeTimeoutMs);
  return started;
}

void ServiceMgr::outsideLock(const std::function<void()>& probe) {
  bool writing = false;
  // Only one level can be given back completely. At 0 levels there is nothing to release, and at 2
  // a single release would still leave the lock held, so in both cases the probe runs as things
  // stand.
  if (m_lock->heldLevels(writing) != 1) {
    probe();
    return;
  }
  releaseLock();
  try {
    probe();
  } catch (...) {
    // The lock is retaken before the exception goes on, so that the caller's own release still
    // finds the level it expects.
    writing ? lockModify() : lock();
    throw;
  }
  // Other threads may have changed the guarded caches in the meantime, so whatever a caller looked
  // up before this call has to be looked up again.
  writing ? lockModify() : lock();
}

// The caller owns the returned reference and must release it, for instance by holding it in an
// ORB_var. Before init the result is nil.
CORBA::ORB_ptr ServiceMgr::getORB() { return CORBA::ORB::_duplicate(m_orb.in()); }

ManagedService::Ptr ServiceMgr::getManagedService(const String& serviceId, const String& serviceName,
                                                  ServerSpec::Ptr& spec, const String& userURI,
                                                  const String& logonToken,
                                                  IManagedService::IHelperFactory& helperFactory) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  // Changes the caller's spec, and does so before the pool sees it, so the pool finds the service
  // name already set there.
  spec->setServiceName(serviceName);
  return m_sessions->get(serviceId, serviceName, spec, userURI, logonToken, helperFactory);
}

void ServiceMgr::removeManagedService(const String& serviceId, const String& serviceName, const ServerSpec::Ptr& spec,
                                      const String& userURI) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_sessions->remove(serviceId, serviceName, spec, userURI);
}

void ServiceMgr::expireSession(const String& userURI, const ServerSpec::Ptr& spec) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_sessions->expireSession(userURI, spec);
}

void ServiceMgr::getServiceInfo(const ServiceInfo* info) {
  if (info) m_sessions->getServiceInfo(*info);
}

void ServiceMgr::lock() {
  Dunlib400::JTCAdoptCurrentThread adopted;
  detail::ReadLockOrReport(*m_lock, kLockReports);
}

void ServiceMgr::lockModify() {
  Dunlib400::JTCAdoptCurrentThread adopted;
  detail::WriteLockOrThrow(*m_lock, kLockReports);
}

void ServiceMgr::pulse() {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_sessions->pulse();
}

void ServiceMgr::releaseLock() {
  Dunlib400::JTCAdoptCurrentThread adopted;
  detail::ReleaseOrReport(*m_lock, kLockReports);
}

void ServiceMgr::clearServerInfo(const ServerSpec::Ptr& spec) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_controller->clearServerInfo(spec);
}

void ServiceMgr::setBootstrapDirectory(const Dunlib400::CSmartRefCountPtr<IDirectory>& directory) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_controller->setBootstrapDirectory(directory);
}

void ServiceMgr::setDirectory(const Dunlib400::CSmartRefCountPtr<IDirectory>& directory) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_controller->setDirectory(directory);
}

void ServiceMgr::registerHandler(const String& serverKind, const Dunlib400::CSmartRefCountPtr<IServerHandler>& handler) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_controller->registerHandler(serverKind, handler);
}

void ServiceMgr::addCMSServers(const ServerController::BagSet& records) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_controller->addCMSServers(records);
}

void ServiceMgr::invalidateServer(const ServerSpec::Ptr& spec, const String& /*userURI*/) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_controller->invalidateServer(spec);
}

IServiceMgr::String ServiceMgr::validateServer(const ServerSpec::Ptr& spec, const String& userURI) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  return m_controller->validateServer(spec, userURI);
}

bool ServiceMgr::hasFailedServer(const ServerSpec::Ptr& spec) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  return m_controller->hasFailedServer(spec);
}

bool ServiceMgr::hasValidServer(const ServerSpec::Ptr& spec) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  return m_controller->hasValidServer(spec);
}

// The spec pointer is passed on by reference, so after the call the caller may hold a different
// spec object and should not rely on an earlier copy of the pointer.
void ServiceMgr::redirectServer(ServerSpec::Ptr& spec, const String& userURI) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_controller->redirectServer(spec, userURI);
}

bool ServiceMgr::getClusterMembers(const ServerSpec::Ptr& spec, Dunlib400::SIArray<String>& names) {
  return m_controller->getClusterMembers(spec, true, names);
}

bool ServiceMgr::isClusterCMS(const ServerSpec::Ptr& spec, const String& name) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  return m_controller->isClusterCMS(spec, name);
}

void ServiceMgr::manageCache() {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_controller->manageCache();
}

void ServiceMgr::ping(const String& cmsName, const SeqSessionIds& sessionIds) { m_controller->ping(cmsName, sessionIds); }

void ServiceMgr::pingServers() { m_controller->pingServers(); }

}  // namespace Zeplibhelper400
