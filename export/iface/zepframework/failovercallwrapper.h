#ifndef ZEPFRAMEWORK_FAILOVERCALLWRAPPER_H
#define ZEPFRAMEWORK_FAILOVERCALLWRAPPER_H

// FailoverCallWrapper: the retry-and-failover loop of one failover proxy
// around calls on the current stub of its managed service. Each call runs
// the pulse, snapshots state, stub (held) and ticket under the session's
// read lock (the call's first snapshot in the same hold as the manager's,
// unless a pulse pass is due, which runs between the two without the lock),
// calls the stub with no lock held, and after a failure
// that the stub helper counts as recoverable re-validates the service under
// the session's write lock and calls again. At most INVOKE_LOOP_INSANITY + 1
// counted failovers, and as many uncounted retries after another thread moved
// the service on, end with code 15 ("Manually retry needed").
//
// Exits (ZEPFrameworkException): 17 (61312) a failure the helper does not
// recover from; 16 (61311) re-validation failed or the service is dead or
// suspended; 15 (61310) retry by hand; 12 (61302) an OK service whose stub is
// not of the proxy's interface. The session-expired failure (code 1), a
// zep_abuse the helper cannot judge and any other exception pass unchanged.
//
// The call holds a reference to the service manager from its start to its
// end, so that the host's last release of the manager meanwhile ends the
// manager (and expires its sessions) only after the call.
//
// Locking: the session's read lock for the snapshot and the moved-on check,
// its write lock for the failover (re-validation re-enters it); nothing is
// held across the remote call. Any number of threads may call at once. Lock
// order: session pool -> session -> service manager -> controller.
//
//   FailoverCallWrapper wrapper(service, "zep_i_proxy");
//   CORBA::Long n = wrapper.invoke<ZEP_ZEPi_InfoStoreEx4>(
//       [&](ZEP_ZEPi_InfoStoreEx4* stub) { return stub->freeEx3(7), 0; });

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <utility>

#include <omniORB4/CORBA.h>

#include <dunlib/swcharstring.h>
#include <zepframework/managedservice.h>
#include <zeplibhelper/zepframeworkexception.h>
#include <zepnames.h>

namespace Zeplibhelper400 {

class FailoverCallWrapper {
 public:
  // service must not be null; source names the module of the traces.
  FailoverCallWrapper(const ManagedService::Ptr& service, const char* source);
  FailoverCallWrapper(const FailoverCallWrapper&) = delete;
  FailoverCallWrapper& operator=(const FailoverCallWrapper&) = delete;

  const ManagedService::Ptr& service() const { return m_service; }

  // Runs op on the service's stub converted to Stub* and returns its result.
  template <class Stub, class Op>
  auto invoke(Op&& op) -> decltype(op(static_cast<Stub*>(nullptr)));

 private:
  struct Snapshot {
    int32_t state;
    Dunlib400::CSmartRefCountPtr<ManagedService::StubHold> stub;  // a hold of the call's own
    uint32_t ticket;
  };
  struct Start {
    Dunlib400::CSmartRefCountPtr<IServiceMgr> manager;
    uint32_t duePasses;  // of the pulse; the first snapshot is taken only when 0
    Snapshot first;
  };

  // dynamic_cast<Stub*>(stub). The offset of a base within a complete object
  // depends on the object's class alone, so each thread keeps the last
  // class it cast and its offset, and casts again only for another class.
  template <class Stub>
  static Stub* castStub(CORBA::Object_ptr stub);

  // Under one hold of the session's read lock: the manager, held for the
  // call, the pulse's due passes and, when none is due, the first snapshot;
  // code 1 (traced) once the session expired.
  Start start();
  Snapshot snapshot();
  // Under the session's read lock.
  Snapshot snapshotHeld() const;
  void traceInvalidSession(const ZEPFrameworkException& e) const;
  void reportNoStub() const;
  [[noreturn]] void throwNotNarrowed() const;
  // Return when recoverable; else code 17 (or the helper's copy of e).
  void judge(const ZEP_zep_abuse& e);
  void judge(const CORBA::SystemException& e);
  bool movedOn(uint32_t ticket);
  // The loop flag after a failover under the session's write lock.
  bool failover(uint32_t ticket, int32_t& attempts);
  [[noreturn]] void endOfLoop();

  ManagedService::Ptr m_service;
  const char* m_source;
  Dunlib400::SWCharString m_lastError;  // written under the session's write lock
};

template <class Stub, class Op>
auto FailoverCallWrapper::invoke(Op&& op) -> decltype(op(static_cast<Stub*>(nullptr))) {
  Start started = start();
  if (started.duePasses != 0) m_service->runPulse(started.duePasses);
  bool first = started.duePasses == 0;
  int32_t attempts = 0;
  int32_t uncounted = 0;
  bool loop = false;
  do {
    const Snapshot taken = first ? std::move(started.first) : snapshot();
    first = false;
    Stub* stub = taken.stub ? castStub<Stub>(taken.stub->stub()) : nullptr;
    if (stub == nullptr) reportNoStub();
    if (taken.state == ManagedService::DEAD) break;
    if (taken.state == ManagedService::OK) {
      if (stub == nullptr) throwNotNarrowed();
      try {
        return op(stub);
      } catch (const ZEP_zep_abuse& e) {
        judge(e);
      } catch (const CORBA::SystemException& e) {
        judge(e);
      }
      if (movedOn(taken.ticket)) {
        if (!loop || ++uncounted > ManagedService::INVOKE_LOOP_INSANITY) break;
        continue;
      }
    }
    loop = failover(taken.ticket, attempts);
  } while (loop);
  endOfLoop();
}

template <class Stub>
Stub* FailoverCallWrapper::castStub(CORBA::Object_ptr stub) {
  struct LastCast {
    const std::type_info* complete;
    std::ptrdiff_t offset;
  };
  static thread_local LastCast last{nullptr, 0};
  char* const object = reinterpret_cast<char*>(stub);
  const std::type_info& complete = typeid(*stub);
  if (&complete == last.complete) return reinterpret_cast<Stub*>(object + last.offset);
  Stub* cast = dynamic_cast<Stub*>(stub);
  if (cast) last = LastCast{&complete, reinterpret_cast<char*>(cast) - object};
  return cast;
}

}  // namespace Zeplibhelper400

#endif
