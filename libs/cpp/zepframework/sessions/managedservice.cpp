/*
 * Takes one service of a session through its life: a stub is obtained through the helper, dropped
 * when its server is in doubt, and obtained again on demand. The state steers this: validate
 * expects INVALID, while reValidate starts from OK, FAILED, INVALID or SUSPENDED and leaves other
 * states alone. Lock, URI, token and expiry belong to the session and are asked for at each use,
 * so a new logon reaches the existing services. Changes of the id and revalidation run under the
 * session's write lock, because they also touch the session's map.
 */
#include <zepframework/managedservice.h>

#include <dunlib/jtcthread.h>
#include <dunlib/logger.h>
#include <dunlib/stringconv.h>
#include <zepframework/abstractstubhelper.h>
#include <zeplibhelper/genericclientexception.h>

#include "frameworkassert.h"
#include "frameworkmessages.h"
#include "../handlers/failedprobes.h"
#include "managedsession.h"
#include "managedsessions.h"
#include "../lock/mrwlockhelper.h"
#include "../manager/servicemgr.h"
#include "tracedtexts.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "ManagedService";

}  // namespace

// The helper's reference is taken over, not added to, and the destructor gives it back. The
// manager is kept as a plain pointer without a reference, which is why holdServiceMgr must gain
// one before using it.
ManagedService::ManagedService(ServiceMgr* manager, ManagedSession* session, const String& id,
                               const String& serviceName, const ServerSpec::Ptr& spec, IStubHelper* helper)
    : m_serviceMgr(manager), m_session(session), m_serviceName(serviceName), m_spec(spec), m_id(id),
      m_helper(helper) {
  m_session->addInternalRef();
}

// The order matters: the stub is released through the helper, so the helper goes after it, and the
// session goes last because this may be its final reference. Exceptions are swallowed since a
// destructor must not throw.
ManagedService::~ManagedService() {
  try {
    m_helper->releaseStub(m_stub);
  } catch (...) {
  }
  m_helper->release();
  m_session->releaseInternalRef();
}

ManagedService::String ManagedService::getURI() const { return m_session->getURI(); }

ManagedService::String ManagedService::getToken() const { return m_session->getToken(); }

// The AddRef tag makes the pointer take a reference of its own, one that counts as an outside
// reference, unlike the internal one this service holds.
Dunlib400::CSmartRefCountPtr<ManagedSession> ManagedService::getSession() const {
  return Dunlib400::CSmartRefCountPtr<ManagedSession>(m_session, Dunlib400::AddRef);
}

// The unchanged id is the cheap case and needs just the read lock, which ends with its block
// before the write lock is requested.
void ManagedService::setID(const String& id) {
  {
    MRWLockHelper<ManagedSession> read(m_session, MRWLockHelper<ManagedSession>::READ);
    if (id == m_id) return;
  }
  MRWLockHelper<ManagedSession> write(m_session, MRWLockHelper<ManagedSession>::WRITE);
  // removeService returns the map's reference and it is dropped at once here; without self that
  // could delete this object before the id is set.
  Ptr self(this, Dunlib400::AddRef);
  // The map key is built from the id, so the entry must go out under the old id before m_id
  // changes, and back in under the new one. Entries under another server's key are not moved.
  m_session->removeService(*this);
  m_id = id;
  m_session->putService(self);
}

Dunlib400::CSmartRefCountPtr<IServiceMgr> ManagedService::holdServiceMgr(uint32_t& duePasses) {
  m_session->checkState();
  // The manager may be on its way out, so a reference is gained only while its count is above
  // zero; otherwise the session is treated as expired. The smart pointer then takes over that
  // reference without adding a second one.
  if (!m_serviceMgr->addRefUnlessZero()) m_session->throwExpired();
  Dunlib400::CSmartRefCountPtr<IServiceMgr> held(m_serviceMgr);
  duePasses = m_serviceMgr->sessions().takeDuePasses();
  return held;
}

void ManagedService::runPulse(uint32_t duePasses) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  m_serviceMgr->sessions().runPasses(duePasses);
}

void ManagedService::pulse() {
  if (m_session->isExpired()) return;
  m_serviceMgr->pulse();
}

bool ManagedService::checkState() {
  // An expired session throws here, so a false answer means that the session lives but this
  // service is not OK.
  m_session->checkState();
  return getState() == OK;
}

void ManagedService::getSessionLock() { m_session->lock(); }

void ManagedService::releaseSessionLock() { m_session->releaseLock(); }

bool ManagedService::isRecoverable(const CORBA::SystemException& e) { return m_helper->isRecoverable(e); }

// Only a helper of the extended kind can judge this exception. With another helper the exception
// is thrown again as a copy, so callers must expect a throw as well as an answer.
bool ManagedService::isRecoverable(const ZEP_zep_abuse& e) {
  if (auto* judging = dynamic_cast<AbstractStubHelperEx*>(m_helper)) return judging->isRecoverable(e);
  throw ZEP_zep_abuse(e);
}

void ManagedService::invalidate() {
  releaseStub();
  setState(INVALID);
}

// DEAD is final for reValidate, which returns without doing anything; a suspended service can
// still be tried again.
void ManagedService::kill(const ZEPFrameworkException&) {
  releaseStub();
  setState(DEAD);
}

void ManagedService::suspend(const ZEPFrameworkException&) {
  releaseStub();
  setState(SUSPENDED);
}

// A failing helper does not stop the cleanup: both the hold and the pointer are cleared, so a
// second call returns at once.
void ManagedService::releaseStub() {
  if (CORBA::is_nil(m_stub)) return;
  try {
    m_helper->releaseStub(m_stub);
  } catch (...) {
  }
  m_stubHold.reset();
  m_stub = CORBA::Object::_nil();
}

// Any failure leaves by exception before the state is set to OK. Framework exceptions pass
// unchanged, while CORBA system exceptions are turned into a framework exception that names the
// server.
void ManagedService::validate() {
  Dunlib400::JTCAdoptCurrentThread adopted;
  if (getState() != INVALID)
    ZEP_FRAMEWORK_ASSERT(kSource, u"m_state == INVALID", u"validate(): must be invalid to be validated");
  try {
    CORBA::Object_var service = m_helper->getService(m_serviceName, m_spec, getURI(), getToken());
    if (CORBA::is_nil(service))
      throw ZEPFrameworkException(ZEPFrameworkException::BAD_SERVICE_OBJECT, u"The returned service object is null",
                                  detail::kMsgBadService, m_serviceName.c_str(), serverName().c_str());
    CORBA::Object_var stub = m_helper->narrow(service.in());
    Dunlib400::CSmartRefCountPtr<StubHold> held;
    if (!CORBA::is_nil(stub)) {
      held = Dunlib400::MakeRefCounted<StubHold>(stub.in());
      stub._retn();  // the hold owns it now
    }
    // The old stub is released only now, so an exception from getService or narrow leaves it in
    // place. A narrow that answers nil does drop it.
    releaseStub();
    m_stubHold = held;
    m_stub = held ? held->stub() : CORBA::Object::_nil();
    if (CORBA::is_nil(m_stub)) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"false",
                           u"validate(): failed to narrow object, serviceName: %1, make sure the stubhelper are the "
                           u"correct one",
                           m_serviceName.view());
      throw ZEPFrameworkException(ZEPFrameworkException::BAD_SERVICE_OBJECT,
                                  u"Failed to narrow down the service, make sure the stubhelper is the right one",
                                  detail::kMsgBadService, m_serviceName.c_str(), serverName().c_str());
    }
    setState(OK);
  } catch (const CORBA::SystemException& e) {
    const SWCharString reason = GenericClientException(e).get_Reason();
    STRACE_SOURCE(kSource, 0, u"validate(): catch system exception when get service %1 from server %2, reason: %3",
                  m_serviceName, serverName(), reason);
    throw ZEPFrameworkException(ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION, reason.c_str(),
                                detail::kMsgCommunication, serverName().c_str());
  }
}

void ManagedService::removeFromSession() { m_session->remove(*this); }

// A service in use is first made INVALID, then the session finds it a server and its stub is
// obtained anew. On failure it leaves the map, and the exception goes on to the caller.
void ManagedService::reValidate() {
  MRWLockHelper<ManagedSession> write(m_session, MRWLockHelper<ManagedSession>::WRITE);
  const detail::FailedProbesScope probes;  // a server that fails in it is not probed again in it
  Ptr self(this, Dunlib400::AddRef);  // the session's map may hold the last other reference
  const int32_t state = getState();
  const bool inUse = state == OK || state == FAILED;  // a call on its server failed
  if (inUse) {
    try {
      invalidate();
      // A stateful service cannot continue on a new stub, as its server-side state would be lost.
      // The throw goes to the handler just below, which marks it DEAD and passes the exception on.
      if (m_helper->isStateful())
        throw ZEPFrameworkException(ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION, u"", detail::kMsgCommunication,
                                    serverName().c_str());
    } catch (...) {
      setState(DEAD);
      removeFromSession();
      throw;
    }
  }
  // A DEAD service ends here without an exception, so callers must look at the state afterwards.
  if (getState() != INVALID && getState() != SUSPENDED) return;
  STRACE_SOURCE(kSource, 0, u"reValidate(): Validating %1", m_serviceName);
  const bool stateful = m_helper->isStateful();
  try {
    m_session->reValidate(*this, m_spec->wasReplaceAllowed() && !stateful, inUse);
    // The ticket moves once for each successful revalidation, say from 4 to 5, so a holder of the
    // old number can tell that the stub was renewed.
    m_ticket.fetch_add(1, std::memory_order_acq_rel);
    setState(OK);
  } catch (...) {
    // A suspended service is out of the map, but whoever still holds it may call reValidate again.
    setState(stateful ? DEAD : SUSPENDED);
    removeFromSession();
    throw;
  }
}

ManagedService::String ManagedService::toString() const {
  SWCharString text(u"ManagedService()");
  text += Dunlib400::SWCharStringConv::ToString(static_cast<int64_t>(getState())).view();
  text += u",";
  text += m_serviceName.view();
  text += u", ";
  text += serverName().view();
  text += u", ";
  text += m_session->getCMS().view();
  text += u", ";
  // A fixed text stands in for the URI, because the URI carries the session id and this string may
  // end up in a trace.
  text += detail::kHiddenUri;
  text += u")";
  return text;
}

// Takes no lock itself: the caller must already have called getSessionLock, and this object takes
// over the duty to release it. A null pointer is reported, and the destructor then releases
// nothing.
ManagedServiceLockHelper::ManagedServiceLockHelper(const ManagedService::Ptr& service) : m_pointer(service) {
  if (!m_pointer)
    ZEP_FRAMEWORK_ASSERT("ManagedServiceLockHelper", u"m_pointer != NULL", u"The pointer shouldn't be null");
}

ManagedServiceLockHelper::~ManagedServiceLockHelper() {
  if (m_pointer) m_pointer->releaseSessionLock();
}

}  // namespace Zeplibhelper400
