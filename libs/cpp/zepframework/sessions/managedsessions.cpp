// ManagedSessions: the pool's map, its lookups and the redirected flag.

#include "managedsessions.h"

#include <set>
#include <system_error>
#include <vector>

#include <dunlib/logger.h>
#include <dunlib/stime.h>

#include "frameworkassert.h"
#include "../lock/lockwrappers.h"
#include "../lock/mrwlockhelper.h"
#include "outofmemory.h"
#include "../manager/servicemgr.h"

namespace Zeplibhelper400 {

namespace {

constexpr const char* kSource = "ManagedSessions";

const detail::LockReports kLockReports{kSource, u"lock(): should never happen, details: %1",
                                       u"lockModifiy(): should never happen, details: %1",
                                       u"releaseLock(): should never happen, details: %1"};

using Lock = MRWLockHelper<ManagedSessions>;

int32_t Now() { return Dunlib400::STime::GetCoarseTime().GetTotalMilliseconds(); }

// Clears the thread's redirected flag on every way out of a request.
class RedirectionScope {
 public:
  explicit RedirectionScope(ManagedSessions& pool) : m_pool(pool) {}
  ~RedirectionScope() { m_pool.setServerRedirected(false); }
  RedirectionScope(const RedirectionScope&) = delete;
  RedirectionScope& operator=(const RedirectionScope&) = delete;

 private:
  ManagedSessions& m_pool;
};

}  // namespace

// The three stamps start from the same tick, so no pass is due on the first pulse: a pool created
// at tick 1000 pings from tick 61001 on. m_pingStamp has to stay declared before the two stamps
// that read it.
ManagedSessions::ManagedSessions(ServiceMgr* manager)
    : m_serviceMgr(manager),
      m_pingStamp(Now()),
      m_cacheStamp(m_pingStamp.load()),
      m_serverPingStamp(m_pingStamp.load()),
      m_lock(detail::CallOrThrowOutOfMemory([] { return new MRWLock; })) {
  try {
    m_redirectionKey = Dunlib400::JTCTSS::allocate();
    m_hasRedirectionKey = true;
  } catch (const std::system_error&) {
    // The pool goes on without a thread key; isServerRedirected then answers false and
    // setServerRedirected does nothing.
    ZEP_FRAMEWORK_ASSERT(kSource, u"m_jtcTSS", u"m_jtcTSS");
  }
}

ManagedSessions::~ManagedSessions() {
  // A session can stand in the map under both a request key and its own key; the set makes sure it
  // is expired once.
  std::set<ManagedSession*> seen;
  for (const auto& entry : m_sessions)
    if (seen.insert(entry.second.get()).second) entry.second->expireOrReport();
  if (m_hasRedirectionKey) Dunlib400::JTCTSS::release(m_redirectionKey);
}

void ManagedSessions::lock() { detail::ReadLockOrReport(*m_lock, kLockReports); }
void ManagedSessions::lockModify() { detail::WriteLockOrThrow(*m_lock, kLockReports); }
void ManagedSessions::releaseLock() { detail::ReleaseOrReport(*m_lock, kLockReports); }

// The spec's server name is not part of the key, so requests for different servers share a session
// when CMS, URI, kind and criteria agree.
ServiceKey ManagedSessions::createSessionKey(const ServerSpec& spec, const String& uri) {
  return ServiceKey(String(), String(), String(), spec.getCMS(), uri, 0, 0, spec.getKind(), spec.getCriteria());
}

// Takes no lock itself: callers hold the pool's lock for reading or writing. A key that is not
// found gives a null pointer.
ManagedSession::Ptr ManagedSessions::getSession(const ServiceKey& key) const {
  auto found = m_sessions.find(key);
  return found == m_sessions.end() ? ManagedSession::Ptr() : found->second;
}

bool ManagedSessions::isServerRedirected() const {
  return m_hasRedirectionKey && Dunlib400::JTCTSS::get(m_redirectionKey) != nullptr;
}

// Only null or not null matters: the marker's address serves as a non-null value for the calling
// thread, and its content is not read.
void ManagedSessions::setServerRedirected(bool redirected) {
  if (m_hasRedirectionKey) Dunlib400::JTCTSS::set(m_redirectionKey, redirected ? &m_redirectionMarker : nullptr);
}

// A request may be moved once, and never for a central server. If the spec does not allow
// replacement, it may be moved only while its server is still UNSPECIFIED, since a named server
// was then asked for.
bool ManagedSessions::canRedirectServer(const ServerSpec::Ptr& spec) const {
  if (isServerRedirected()) return false;
  if (spec->getKind().compareNoCase(u"aps") == 0) return false;
  if (!spec->wasReplaceAllowed()) return spec->getName() == ServerSpec::UNSPECIFIED;
  return true;
}

ManagedSession::Ptr ManagedSessions::findOrCreate(const ServerSpec::Ptr& spec, const String& uri,
                                                  const String& token) {
  const ServiceKey key = createSessionKey(*spec, uri);
  {
    Lock read(this, Lock::READ);
    if (ManagedSession::Ptr found = getSession(key)) return found;
  }
  Lock write(this, Lock::WRITE);
  // Looked up again because another thread may have created the session between the release of the
  // read lock and the grant of the write lock.
  if (ManagedSession::Ptr found = getSession(key)) return found;
  if (!m_serviceMgr->hasValidServer(spec)) {
    try {
      // A failure here is only traced: the session is still created and stored, and later requests
      // with the same key find it.
      m_serviceMgr->validateServer(spec, uri);
    } catch (const ZEPFrameworkException& e) {
      STRACE_SOURCE(kSource, 0,
                    u"ManagedSessions::get() - this could be caused by the CMS is down. It will be handled later, %1",
                    e.details());
    }
  }
  ManagedSession::Ptr session = detail::CallOrThrowOutOfMemory(
      [&] { return ManagedSession::Ptr(new ManagedSession(m_serviceMgr, this, spec->getCMS(), uri, token)); });
  putSession(key, session);
  return session;
}

ManagedService::Ptr ManagedSessions::get(const String& id, const String& serviceName, ServerSpec::Ptr& spec,
                                         const String& uri, const String& token,
                                         IManagedService::IHelperFactory& factory) {
  RedirectionScope scope(*this);
  // The redirect comes before findOrCreate because the session's key is built from spec. With the
  // flag set, canRedirectServer refuses a second move until scope ends.
  if (uri.empty() && spec->wasReplaceAllowed()) {
    m_serviceMgr->redirectServer(spec, uri);
    setServerRedirected(true);
  }
  ManagedSession::Ptr session = findOrCreate(spec, uri, token);
  if (!session) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"session != NULL", u"Session shouldn't be null");
    return {};
  }
  return session->get(id, serviceName, spec, factory);
}

void ManagedSessions::remove(const String& id, const String& serviceName, const ServerSpec::Ptr& spec,
                             const String& uri) {
  // The counted pointer keeps the session alive once the lock is released, so the call into it
  // runs without the pool's lock.
  ManagedSession::Ptr session;
  {
    Lock read(this, Lock::READ);
    session = getSession(createSessionKey(*spec, uri));
  }
  if (session) session->remove(id, serviceName, *spec);
}

void ManagedSessions::expireSession(const String& uri, const ServerSpec::Ptr& spec) {
  const ServiceKey key = createSessionKey(*spec, uri);
  ManagedSession::Ptr session;
  {
    Lock read(this, Lock::READ);
    session = getSession(key);
  }
  if (!session) return;
  {
    Lock write(this, Lock::WRITE);
    // Compares sessions and not keys, so that every entry of this session goes, whichever key it
    // was stored under. The session is expired only after the lock is released.
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
      it = it->second == session ? m_sessions.erase(it) : std::next(it);
  }
  session->expire();
}

void ManagedSessions::invalidate(const ServerSpec::Ptr& spec, const ManagedSession& session) {
  STRACE_SOURCE(kSource, 0, u"Invalidating");
  // The service manager gets a copy, because the session goes on to rename its own spec during
  // failover.
  const ServerSpec::Ptr copy = detail::CallOrThrowOutOfMemory([&] { return ServerSpec::Ptr(new ServerSpec(*spec)); });
  m_serviceMgr->invalidateServer(copy, session.getURI());
  Lock write(this, Lock::WRITE);
  // Only the entry under the session's own key goes. One under a request key stays, so
  // findOrCreate still finds the session and it can be validated again.
  m_sessions.erase(ServiceKey(session));
}

void ManagedSessions::validate(ManagedSession& session) {
  Lock write(this, Lock::WRITE);
  // The key is built from the session's current CMS, so callers set the new CMS first. AddRef
  // gives the map a reference of its own.
  putSession(ServiceKey(session), ManagedSession::Ptr(&session, Dunlib400::AddRef));
}

void ManagedSessions::getServiceInfo(const ManagedSession::ServiceInfo& info) {
  // Collected under the lock and called after it; the set keeps a session with two keys from
  // reporting twice.
  std::vector<ManagedSession::Ptr> alive;
  {
    Lock read(this, Lock::READ);
    STRACE_SOURCE(kSource, 0, u"ManagedSessions::getServiceInfo ...");
    std::set<ManagedSession*> seen;
    for (const auto& entry : m_sessions)
      if (entry.second->isAlive() && seen.insert(entry.second.get()).second) alive.push_back(entry.second);
  }
  for (const ManagedSession::Ptr& session : alive) session->getServiceInfo(info);
}

}  // namespace Zeplibhelper400
