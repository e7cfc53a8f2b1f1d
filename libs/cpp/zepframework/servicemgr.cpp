/*
 * Implements the manager's lock operations and pulse. Each keeps the calling thread adopted for
 * the whole call, starting before it touches the lock or the sessions.
 */
#include "servicemgr.h"

#include "lockwrappers.h"
#include "managedsessions.h"

namespace Zeplibhelper400 {

namespace {

const detail::LockReports kLockReports{"ServiceMgr", u"lock(): this should never happen", u"%1", u"%1"};

}  // namespace

// m_lock is declared before m_sessions, so the lock already exists when the session pool is given
// this manager.
ServiceMgr::ServiceMgr() : m_lock(new MRWLock), m_sessions(new ManagedSessions(this)) {}

ServiceMgr::~ServiceMgr() = default;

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

}  // namespace Zeplibhelper400
