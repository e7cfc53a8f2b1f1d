#ifndef ZEPFRAMEWORK_MANAGEDSERVICE_H
#define ZEPFRAMEWORK_MANAGEDSERVICE_H

// ManagedService: one remote service inside a managed session: its name, a
// private copy of the spec it was obtained for, an id, the current stub, the
// host's stub helper, a state and a failover ticket.
//
// States: INVALID (2, new, or its server failed) until validate gives OK (1);
// a proxy marks FAILED (5) after a failed call; reValidate invalidates an OK
// or FAILED service (a stateful one then dies at once, code 10) and asks the
// session for a server again: OK and ticket + 1 on success, else DEAD (6,
// final) for a stateful helper and SUSPENDED (7) otherwise, in both cases out
// of the session's map. DEAD does nothing.
//
// Locking: state, stub, spec and id change only under the owning session's
// write lock (reValidate takes it, re-entering when the caller holds it); the
// proxies read them under the session's read lock. getState, getStub and
// getFailoverTicket take no lock. pulse takes no session lock. Lock order:
// session pool -> session -> service manager -> controller.
//
//   ManagedServiceLockHelper held(service);   // read lock of the session
//   if (!service->checkState()) ...           // throws code 1 once the session expired
//   CORBA::Object_ptr stub = service->getStub();

#include <atomic>
#include <cstdint>

#include <omniORB4/CORBA.h>

#include <dunlib/refcount.h>
#include <zepframework/imanagedservice.h>
#include <zepframework/iservicemgr.h>
#include <zepnames.h>
#include <zeplibhelper/zepframeworkexception.h>

namespace Zeplibhelper400 {

class ManagedSession;
class ServiceMgr;

class ManagedService : public IManagedService {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<ManagedService>;

  static constexpr int32_t OK = 1;
  static constexpr int32_t INVALID = 2;
  static constexpr int32_t INVOKE_LOOP_INSANITY = 3;
  static constexpr int32_t FAILED = 5;
  static constexpr int32_t DEAD = 6;
  static constexpr int32_t SUSPENDED = 7;

  // Adopts the helper's reference; takes an internal reference on the session.
  ManagedService(ServiceMgr* manager, ManagedSession* session, const String& id, const String& serviceName,
                 const ServerSpec::Ptr& spec, IStubHelper* helper);
  ManagedService(const ManagedService&) = delete;
  ManagedService& operator=(const ManagedService&) = delete;

  String getSvc() const override { return m_serviceName; }
  ServerSpec::Ptr getSvr() const override { return m_spec; }
  String getCMS() const override { return m_spec->getCMS(); }
  String getURI() const override;
  String getID() const override { return m_id; }
  String getCookie() const override { return m_spec->getCookie(); }
  IStubHelper* getHelper() const override { return m_helper; }
  String getToken() const override;
  // Takes the session's read lock, and its write lock when the id changes:
  // the service moves to the key of its spec and the new id.
  void setID(const String& id) override;
  void setCookie(const String& cookie) override { m_spec->setCookie(cookie); }

  int32_t getState() const { return m_state.load(std::memory_order_acquire); }
  uint32_t getFailoverTicket() const { return m_ticket.load(std::memory_order_acquire); }
  bool isDead() const { return getState() == DEAD; }
  bool isSuspended() const { return getState() == SUSPENDED; }
  void markFailedState() { setState(FAILED); }
  CORBA::Object_ptr getStub() const { return m_stub; }
  // The stub with a count of its own: a proxied call holds it without the
  // ORB's reference lock, and the ORB's reference goes with the last hold.
  class StubHold : public Dunlib400::CRefCount {
   public:
    explicit StubHold(CORBA::Object_ptr adopted) noexcept : m_stub(adopted) {}
    CORBA::Object_ptr stub() const noexcept { return m_stub; }

   protected:
    ~StubHold() override { CORBA::release(m_stub); }

   private:
    CORBA::Object_ptr m_stub;
  };
  // Under the session's read lock: the current stub, held; null while there is none.
  Dunlib400::CSmartRefCountPtr<StubHold> holdStub() const { return m_stubHold; }
  Dunlib400::CSmartRefCountPtr<ManagedSession> getSession() const;
  void setSvc(const String& serviceName) { m_serviceName = serviceName; }
  void setSvr(const ServerSpec::Ptr& spec) { m_spec = spec; }

  // Under the session's read lock (getSessionLock), under which the
  // manager's end (it expires every session) cannot pass: a reference to the
  // service manager for the length of one proxied call, so that the host's
  // last release of the manager meanwhile ends it only after the call, and
  // the passes of the session pool's interval work that are due, taken by
  // this caller (0: none). Throws code 1, as checkState, once the session
  // expired or its manager is going.
  Dunlib400::CSmartRefCountPtr<IServiceMgr> holdServiceMgr(uint32_t& duePasses);
  // Runs those passes on this thread, the manager held and no session lock.
  void runPulse(uint32_t duePasses);
  // The session pool's interval work on this thread; nothing once the
  // session expired (its manager may be gone), so checkState then fails.
  void pulse();
  // Throws code 1 when the session expired; true when the state is OK.
  bool checkState();
  void getSessionLock();
  void releaseSessionLock();

  bool isRecoverable(const CORBA::SystemException& e);
  // The helper's judgement when it is an AbstractStubHelperEx; else a copy of e is thrown.
  bool isRecoverable(const ZEP_zep_abuse& e);

  // Under the session's write lock (the session's operations hold it):
  void invalidate();
  void kill(const ZEPFrameworkException& reason);
  void suspend(const ZEPFrameworkException& reason);
  void releaseStub();
  // A stub from the helper; state OK. Codes 12 (nil or not narrowed), 10 (system exception).
  void validate();
  // Takes the session's write lock.
  void reValidate();

  // "ManagedService()<state>,<name>, <server>, <cms>, <uri marker>)"; neither URI nor token.
  String toString() const;

 protected:
  ~ManagedService() override;

 private:
  void setState(int32_t state) { m_state.store(state, std::memory_order_release); }
  void removeFromSession();
  String serverName() const { return m_spec->getName(); }

  ServiceMgr* m_serviceMgr;
  ManagedSession* m_session;
  String m_serviceName;
  ServerSpec::Ptr m_spec;
  String m_id;
  CORBA::Object_ptr m_stub = CORBA::Object::_nil();  // m_stubHold's stub, or nil
  Dunlib400::CSmartRefCountPtr<StubHold> m_stubHold;
  IStubHelper* m_helper;
  std::atomic<int32_t> m_state{INVALID};
  std::atomic<uint32_t> m_ticket{0};
};

// Holds a managed service and, once the proxy called getSessionLock, gives
// the session's read lock back when it goes.
class ManagedServiceLockHelper {
 public:
  explicit ManagedServiceLockHelper(const ManagedService::Ptr& service);
  ~ManagedServiceLockHelper();
  ManagedServiceLockHelper(const ManagedServiceLockHelper&) = delete;
  ManagedServiceLockHelper& operator=(const ManagedServiceLockHelper&) = delete;

 private:
  ManagedService::Ptr m_pointer;
};

}  // namespace Zeplibhelper400

#endif
