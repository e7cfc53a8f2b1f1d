// ManagedSession: counts, the published identity, the lock, the service map
// and the lookups that create services.

#include "managedsession.h"

#include <set>
#include <utility>

#include <dunlib/logger.h>
#include <dunlib/stringconv.h>

#include "frameworkassert.h"
#include "frameworkmessages.h"
#include "../lock/lockwrappers.h"
#include "managedsessions.h"
#include "../lock/mrwlockhelper.h"
#include "outofmemory.h"
#include "tracedtexts.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "ManagedSession";

const detail::LockReports kLockReports{kSource, u"lock(): this should never happen, details: %1", u"%1",
                                       u"releaseLock(): should never happen,errorCode, %1"};

using Lock = MRWLockHelper<ManagedSession>;

}  // namespace

// Both counts start at one, which is the creator's reference. The manager and pool pointers are
// not counted.
ManagedSession::ManagedSession(ServiceMgr* manager, ManagedSessions* pool, const String& cms, const String& uri,
                               const String& token)
    : m_lock(detail::CallOrThrowOutOfMemory([] { return new MRWLock; })),
      m_serviceMgr(manager),
      m_pool(pool),
      m_identity{cms, uri, token} {}

ManagedSession::~ManagedSession() = default;

int32_t ManagedSession::addRef() const noexcept {
  m_totalCount.fetch_add(1, std::memory_order_relaxed);
  return m_outsideCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The outside count is dropped first and its result kept in a local, because the object may be
// gone after the total falls. With one outside reference and two services the total is 3: this
// release leaves outside 0 and total 2, and the session lives until the second service lets go.
int32_t ManagedSession::release() const noexcept {
  const int32_t outside = m_outsideCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (m_totalCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  return outside;
}

void ManagedSession::releaseInternalRef() const noexcept {
  if (m_totalCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// Copies all three texts under one lock, so they belong to the same logon. Two getter calls in a
// row may straddle a new logon; code that needs matching values should take one copy.
ManagedSession::Identity ManagedSession::identity() const {
  std::lock_guard<std::mutex> guard(m_identityLock);
  return m_identity;
}

ManagedSession::String ManagedSession::getCMS() const { return identity().cms; }
ManagedSession::String ManagedSession::getURI() const { return identity().uri; }
ManagedSession::String ManagedSession::getToken() const { return identity().token; }

void ManagedSession::setCMS(const String& cms) {
  std::lock_guard<std::mutex> guard(m_identityLock);
  m_identity.cms = cms;
}

// The throw is the real answer; a normal return is false in each case.
bool ManagedSession::checkState() const {
  if (isExpired()) throwExpired();
  return false;
}

void ManagedSession::throwExpired() const {
  throw ZEPFrameworkException(ZEPFrameworkException::SESSION_EXPIRED, u"Session has expired", detail::kMsgSessionLost,
                              getCMS().c_str());
}

void ManagedSession::lock() { detail::ReadLockOrReport(*m_lock, kLockReports); }
// Unlike lock, which reports a failure, this throws, so code past it may change the map.
void ManagedSession::lockModify() { detail::WriteLockOrThrow(*m_lock, kLockReports); }
void ManagedSession::releaseLock() { detail::ReleaseOrReport(*m_lock, kLockReports); }

// The spec is in and out: a redirect can replace it, and the caller then sees the server really
// chosen. A service found in the map is returned in whatever state it has, without validating it.
ManagedService::Ptr ManagedSession::get(const String& id, const String& serviceName, ServerSpec::Ptr& spec,
                                        IManagedService::IHelperFactory& factory) {
  checkState();
  // Must come before the key is built, so that the lookup uses the redirected server.
  if (id == IManagedService::LB_ID && m_pool->canRedirectServer(spec)) redirectServer(spec);
  if (id == IManagedService::NEW_ID) {
    Lock write(this, Lock::WRITE);
    // The counter starts at 0, so the first ids are "und0" and "und1". It is guarded by the write
    // lock, and no lookup is made because each such request gets its own service.
    String fresh(u"und");
    fresh += Dunlib400::SWCharStringConv::ToString(m_idCounter++).view();
    return createService(spec, fresh, serviceName, factory);
  }
  const ServiceKey key(id, serviceName, *spec);
  {
    Lock read(this, Lock::READ);
    if (ManagedService::Ptr found = getService(key)) return found;
  }
  Lock write(this, Lock::WRITE);
  // Another thread may have created the service between the two locks, so the lookup is repeated;
  // without it two services would be made for one key.
  ManagedService::Ptr service = getService(key);
  if (!service) service = createService(spec, id, serviceName, factory);
  if (!service) ZEP_FRAMEWORK_ASSERT(kSource, u"service != NULL", u"service shouldn't be null");
  return service;
}

// Takes the write lock even when get already holds it, so the lock must allow nesting on one
// thread.
ManagedService::Ptr ManagedSession::createService(ServerSpec::Ptr& spec, const String& id,
                                                  const String& serviceName,
                                                  IManagedService::IHelperFactory& factory) {
  Lock write(this, Lock::WRITE);
  // A redirect may change spec, so the server originally asked for is copied first to serve as the
  // second key.
  const ServerSpec::Ptr requested = detail::CallOrThrowOutOfMemory([&] { return ServerSpec::Ptr(new ServerSpec(*spec)); });
  if (m_pool->canRedirectServer(spec)) redirectServer(spec);
  ManagedService::Ptr service = detail::CallOrThrowOutOfMemory([&] {
    // The service gets its own copy, so later changes to its server do not reach the caller's
    // spec.
    ServerSpec::Ptr own(new ServerSpec(*spec));
    return ManagedService::Ptr(new ManagedService(m_serviceMgr, this, id, serviceName, own, factory.createHelper()));
  });
  putService(service);
  try {
    validateService(*service);
    // If server a was asked for and b chosen, the service now sits under both keys, and the next
    // request for a finds it. Without a redirect the keys can coincide, and the entry is simply
    // written again.
    putService(service, *requested);
  } catch (...) {
    // The service was already in the map during validation, so a failure must take out its
    // entries, or later lookups would find a service that never worked.
    removeAll(*service);
    STRACE_SOURCE(kSource, 0, u"Warning - get(): failed to validate new service, svc=%1, spec=%2, cms=%3, uri=%4",
                  serviceName, spec->toString(), getCMS(), detail::kHiddenUri);
    throw;
  }
  return service;
}

ManagedService::Ptr ManagedSession::getService(const ServiceKey& key) const {
  auto found = m_services.find(key);
  return found == m_services.end() ? ManagedService::Ptr() : found->second;
}

void ManagedSession::putService(const ManagedService::Ptr& service) { m_services[ServiceKey(*service)] = service; }

void ManagedSession::putService(const ManagedService::Ptr& service, const ServerSpec& spec) {
  m_services[ServiceKey(service->getID(), service->getSvc(), spec)] = service;
}

// Removes the entry under the service's own key only; other keys stay, which removeAll would also
// clear. The reference is handed back so that the caller decides when it is dropped.
ManagedService::Ptr ManagedSession::removeService(const ManagedService& service) {
  auto found = m_services.find(ServiceKey(service));
  if (found == m_services.end()) return {};
  ManagedService::Ptr removed = std::move(found->second);
  m_services.erase(found);
  return removed;
}

// Compares addresses, since one service may have several keys. The caller needs a reference of its
// own, as the map's last one may go here.
void ManagedSession::removeAll(const ManagedService& service) {
  for (auto it = m_services.begin(); it != m_services.end();)
    it = it->second.get() == &service ? m_services.erase(it) : std::next(it);
}

void ManagedSession::remove(const ManagedService& service) {
  Lock write(this, Lock::WRITE);
  removeAll(service);
}

void ManagedSession::remove(const String& id, const String& serviceName, const ServerSpec& spec) {
  const ServiceKey key(id, serviceName, spec);
  {
    Lock read(this, Lock::READ);
    // An absent service costs just a read lock; the lookup is repeated under the write lock
    // because the map may have changed in between.
    if (!getService(key)) return;
  }
  Lock write(this, Lock::WRITE);
  if (ManagedService::Ptr found = getService(key)) removeAll(*found);
}

// Each service appears once however many keys it has. The result holds references, so a caller can
// drop map entries while going through it.
std::vector<ManagedService::Ptr> ManagedSession::distinctServices() const {
  std::set<const ManagedService*> seen;
  std::vector<ManagedService::Ptr> services;
  for (const auto& entry : m_services)
    if (seen.insert(entry.second.get()).second) services.push_back(entry.second);
  return services;
}

ManagedSession::ServiceMap ManagedSession::takeServices() {
  ServiceMap taken;
  taken.swap(m_services);
  return taken;
}

void ManagedSession::expire() {
  if (isExpired()) return;
  // Declared before the lock so that it is destroyed after it: stubs are then released through
  // their helpers without holding up other users of the session.
  ServiceMap dropped;  // released after the lock
  Lock write(this, Lock::WRITE);
  setState(EXPIRED);
  dropped = takeServices();
}

void ManagedSession::expireOrReport() noexcept {
  if (isExpired()) return;
  ServiceMap dropped;  // released after the lock
  // Without the lock the map must not be touched, so just the atomic state is set and the services
  // are left where they are.
  const bool held = detail::WriteLockOrReport(*m_lock, kLockReports);
  setState(EXPIRED);
  if (!held) return;
  dropped = takeServices();
  detail::ReleaseOrReport(*m_lock, kLockReports);
}

// The caller chooses the servers by the entries it puts in info; services on other servers, or
// without a cookie, are skipped and no entry is added. The const_cast is needed because the lock
// helper takes a non-const session.
void ManagedSession::getServiceInfo(const ServiceInfo& info) const {
  Lock read(const_cast<ManagedSession*>(this), Lock::READ);
  for (const auto& entry : m_services) {
    const String cookie = entry.second->getCookie();
    if (cookie.empty()) continue;
    auto server = info.find(entry.second->getSvr()->getName());
    if (server == info.end()) continue;
    if (!server->second) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"(cookies != NULL)", u"SERVICEIDSET should not be null");
      continue;
    }
    server->second->insert(cookie);
  }
}

// The token is left out, so sessions with the same CMS and URI are equal even if their tokens
// differ. The identities are copied one after the other, so two threads comparing in opposite
// directions do not hold both leaf locks at once.
bool ManagedSession::equals(const Ptr& other) const {
  if (other.get() == this) return true;
  if (!other) return false;
  const Identity mine = identity();
  const Identity theirs = other->identity();
  return mine.cms == theirs.cms && mine.uri == theirs.uri;
}

}  // namespace Zeplibhelper400
