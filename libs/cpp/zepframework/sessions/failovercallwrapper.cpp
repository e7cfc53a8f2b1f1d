/*
 * Provides the steps of a remote call that can survive the loss of its server. start and snapshot
 * read the service's state, stub and failover ticket under the session's read lock. After a failed
 * call, judge decides whether the exception allows another try, and failover reconnects under the
 * write lock unless the ticket shows that this has already happened. endOfLoop turns the final
 * state into an exception when no further try is made.
 */
#include <zepframework/failovercallwrapper.h>

#include <dunlib/logger.h>
#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/genericclientexception.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "frameworkassert.h"
#include "frameworkmessages.h"
#include "managedsession.h"
#include "../lock/mrwlockhelper.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr uint32_t kResUnknownFailure = 50213;
constexpr const char16_t* kNotRecoverable = u"CORBA system exception that is irrecovrable";

// The session's read lock for one scope. The wrapper's own reference keeps
// the service, so the hold takes none (a count shared by every caller).
class ReadHold {
 public:
  explicit ReadHold(const ManagedService::Ptr& service) : m_service(*service) { m_service.getSessionLock(); }
  ~ReadHold() { m_service.releaseSessionLock(); }
  ReadHold(const ReadHold&) = delete;
  ReadHold& operator=(const ReadHold&) = delete;

 private:
  ManagedService& m_service;
};

}  // namespace

FailoverCallWrapper::FailoverCallWrapper(const ManagedService::Ptr& service, const char* source)
    : m_service(service), m_source(source) {}

void FailoverCallWrapper::traceInvalidSession(const ZEPFrameworkException& e) const {
  STRACE_SOURCE(m_source, 0, u"session invalide: %1", e.toString());
}

FailoverCallWrapper::Start FailoverCallWrapper::start() {
  ReadHold held(m_service);
  Start started{nullptr, 0, Snapshot{0, nullptr, 0}};
  try {
    started.manager = m_service->holdServiceMgr(started.duePasses);
  } catch (const ZEPFrameworkException& e) {
    traceInvalidSession(e);
    throw;
  }
  // With passes due, first stays at state 0 without a stub, and the caller needs snapshot() to get
  // a usable one. Otherwise it is taken under the same hold as the check above, so no failover can
  // come between the two.
  if (started.duePasses == 0) started.first = snapshotHeld();
  return started;
}

FailoverCallWrapper::Snapshot FailoverCallWrapper::snapshot() {
  ReadHold held(m_service);
  try {
    // A session that fails this check leaves by exception, which is traced and passed on
    // unchanged; the hold is released on the way out.
    m_service->checkState();
  } catch (const ZEPFrameworkException& e) {
    traceInvalidSession(e);
    throw;
  }
  return snapshotHeld();
}

// The caller must hold the session's lock. Read under one hold, the state, stub and ticket belong
// together, which movedOn and failover rely on when they compare the ticket later.
FailoverCallWrapper::Snapshot FailoverCallWrapper::snapshotHeld() const {
  Snapshot taken{m_service->getState(), m_service->holdStub(), 0};
  taken.ticket = m_service->getFailoverTicket();
  return taken;
}

void FailoverCallWrapper::reportNoStub() const {
  ZEP_FRAMEWORK_ASSERT(m_source, u"stub != NULL", u"the stub object shouldn't be null");
}

void FailoverCallWrapper::throwNotNarrowed() const {
  SWCharString server;  // a failover rewrites the name under the session's write lock
  {
    ReadHold held(m_service);
    server = m_service->getSvr()->getName();
  }
  throw ZEPFrameworkException(ZEPFrameworkException::BAD_SERVICE_OBJECT,
                              u"Failed to narrow down the service, make sure the stubhelper is the right one",
                              detail::kMsgBadService, m_service->getSvc().c_str(), server.c_str());
}

// A trace's texts are made only when the trace is taken.
void FailoverCallWrapper::judge(const ZEP_zep_abuse& e) {
  // A normal return means that another try is allowed; the other way out is the NOT_RECOVERABLE
  // exception.
  if (m_service->isRecoverable(e)) {
    STRACE_SOURCE(m_source, 0, u"recoverable ZEP_zep_abuse exception:%1",
                  Dunlib400::SZEPString::FromWire(e.details.in()));
    return;
  }
  STRACE_SOURCE(m_source, 0, u"Irrecovrable ZEP_zep_abuse exception:%1",
                Dunlib400::SZEPString::FromWire(e.details.in()));
  throw ZEPFrameworkException(ZEPFrameworkException::NOT_RECOVERABLE, kNotRecoverable, detail::kMsgNotRecoverable, e,
                              m_service->getSvc().c_str());
}

void FailoverCallWrapper::judge(const CORBA::SystemException& e) {
  if (m_service->isRecoverable(e)) {
    STRACE_SOURCE(m_source, 0, u"recoverable system exception:%1", GenericClientException(e).get_Reason());
    return;
  }
  STRACE_SOURCE(m_source, 0, u"Irrecovrable system exception:%1", GenericClientException(e).get_Reason());
  throw ZEPFrameworkException(ZEPFrameworkException::NOT_RECOVERABLE, kNotRecoverable, detail::kMsgNotRecoverable, e,
                              m_service->getSvc().c_str());
}

bool FailoverCallWrapper::movedOn(uint32_t ticket) {
  ReadHold held(m_service);
  // With ticket 4 from the snapshot and 5 now, the service has failed over since, and the call can
  // be tried on the new stub. A state other than OK rules that out.
  return m_service->getState() == ManagedService::OK && m_service->getFailoverTicket() != ticket;
}

bool FailoverCallWrapper::failover(uint32_t ticket, int32_t& attempts) {
  // Both references are taken before the lock and so released after it, which keeps the session
  // alive until its write lock has been given back.
  const ManagedService::Ptr service = m_service;
  const Dunlib400::CSmartRefCountPtr<ManagedSession> session = service->getSession();
  MRWLockHelper<ManagedSession> write(session.get(), MRWLockHelper<ManagedSession>::WRITE);
  const SWCharString name = service->getSvc();
  // Several threads may fail on the same stub and wait for the write lock. One whose ticket is
  // still current reconnects; one that finds it changed skips that and goes on to the state check
  // below.
  if (ticket == service->getFailoverTicket()) {
    try {
      service->reValidate();
    } catch (const ZEPFrameworkException& e) {
      // Kept in the member for endOfLoop, which reads it under the read lock; the writes here
      // happen under the write lock.
      m_lastError = e.toString();
      throw ZEPFrameworkException(ZEPFrameworkException::RECONNECT_FAILED,
                                  u"Failed to reconnect to another server bacause of zepframework exception",
                                  detail::kMsgReconnectFailed, m_lastError.c_str(), name.c_str());
    } catch (const CORBA::Exception& e) {
      ZEPFrameworkException failure(ZEPFrameworkException::RECONNECT_FAILED,
                                    u"Failed to reconnect to another server because of corba system exception",
                                    detail::kMsgReconnectFailed, e, name.c_str());
      // The failure's first substitution parameter serves as the last error text for a CORBA
      // exception.
      m_lastError = failure.getSubstParam()[0];
      throw failure;
    } catch (...) {
      ZEP_FRAMEWORK_ASSERT(m_source, u"false", u"unknown exception caught");
      // An unknown exception offers no text, so a resource string stands in for it.
      m_lastError = Dunlib400::SResString(Dunlib400::SResManager::LoadStringW(kResUnknownFailure, 0), u'%').GetString();
      throw ZEPFrameworkException(ZEPFrameworkException::RECONNECT_FAILED,
                                  u"Failed to reconnect to another server bacause of unknown exception",
                                  detail::kMsgReconnectFailed, m_lastError.c_str(), name.c_str());
    }
    // After this thread's own reconnection only OK will do; after someone else's, just DEAD and
    // SUSPENDED refuse another try.
    if (service->getState() != ManagedService::OK) return false;
  }
  const int32_t state = service->getState();
  if (state == ManagedService::DEAD || state == ManagedService::SUSPENDED) return false;
  // The old value is compared: with a limit of 3, attempts of 0, 1 and 2 give true and 3 gives
  // false. The early returns above use up no attempt.
  return attempts++ < ManagedService::INVOKE_LOOP_INSANITY;
}

void FailoverCallWrapper::endOfLoop() {
  SWCharString lastError;
  int32_t state;
  {
    // Both values are copied under one hold, which ends before the exceptions are built.
    ReadHold held(m_service);
    lastError = m_lastError;
    state = m_service->getState();
  }
  const SWCharString name = m_service->getSvc();
  // This method never returns. A dead or suspended service reports the last reconnection error;
  // any other state, as when the attempts have run out, asks for a manual retry.
  if (state == ManagedService::DEAD || state == ManagedService::SUSPENDED)
    throw ZEPFrameworkException(ZEPFrameworkException::RECONNECT_FAILED,
                                u"Failed to do the reconnection as service as marked as dead",
                                detail::kMsgReconnectFailed, lastError.c_str(), name.c_str());
  throw ZEPFrameworkException(ZEPFrameworkException::MANUAL_RETRY, u"Manually retry needed", detail::kMsgManualRetry,
                              name.c_str());
}

}  // namespace Zeplibhelper400
