#ifndef ZEPFRAMEWORK_MANAGEDSESSION_H
#define ZEPFRAMEWORK_MANAGEDSESSION_H

// ManagedSession: one logged-on user session on one CMS (its name, the
// user's URI and the logon token "<cms>@<token>") and the managed services
// created under it, keyed by ServiceKey; one service may sit under several
// keys (the key it was asked with and the key of its real server).
//
// It picks servers for new and failed services through the service
// manager, invalidates the services of a failed server, kills the stateful
// ones and suspends those that may not move, redirects load-balanced
// requests, and when its CMS fails logs on to another CMS of the cluster with
// the failover token (reconnectCMS).
//
// Counts: addRef/release move both the total and the outside count and
// answer the outside one; a ManagedService holds an internal reference
// (total only). The session goes with its last reference of either kind.
//
// Locking: every change of the map, the state or a service happens under the
// session's MRWLock held for writing; lookups hold it for reading. Lock
// order: session pool -> session -> service manager -> controller; the
// session calls ManagedSessions::validate/invalidate under its write lock.
// reconnectCMS and createService make remote calls under the write lock,
// each bounded by the ORB's call time-out.
// CMS, URI and token are published together under a leaf lock, and the
// state is atomic, so getCMS, getURI, getToken and isAlive take no session
// lock (the pool's ping pass reads them under the pool's lock).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/simpleptr.h>
#include <dunlib/swcharstring.h>
#include <zepframework/iservicemgr.h>
#include <zepframework/managedservice.h>
#include <zepframework/servicekey.h>
#include <zepnames.h>

#include "../lock/mrwlock.h"

namespace Zeplibhelper400 {

class ManagedSessions;

class ManagedSession : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<ManagedSession>;
  using String = Dunlib400::SWCharString;
  using ServiceInfo = IServiceMgr::ServiceInfo;

  static constexpr int32_t ALIVE = 1;
  static constexpr int32_t INVALID = 2;
  static constexpr int32_t EXPIRED = 3;
  // Attempts of a re-logon after the first one.
  static constexpr int32_t RELOGON_RETRIES = 5;

  ManagedSession(ServiceMgr* manager, ManagedSessions* pool, const String& cms, const String& uri,
                 const String& token);
  ManagedSession(const ManagedSession&) = delete;
  ManagedSession& operator=(const ManagedSession&) = delete;

  int32_t addRef() const noexcept override;
  int32_t release() const noexcept override;
  void addInternalRef() const noexcept { m_totalCount.fetch_add(1, std::memory_order_relaxed); }
  void releaseInternalRef() const noexcept;

  String getCMS() const;
  String getURI() const;
  String getToken() const;
  int32_t getState() const { return m_state.load(std::memory_order_acquire); }
  bool isAlive() const { return getState() == ALIVE; }
  bool isExpired() const { return getState() == EXPIRED; }
  // Throws code 1 "Session has expired" (61300, the CMS) once expired.
  bool checkState() const;
  [[noreturn]] void throwExpired() const;

  void lock();
  void lockModify();
  void releaseLock();

  ManagedService::Ptr get(const String& id, const String& serviceName, ServerSpec::Ptr& spec,
                          IManagedService::IHelperFactory& factory);
  ManagedService::Ptr createService(ServerSpec::Ptr& spec, const String& id, const String& serviceName,
                                    IManagedService::IHelperFactory& factory);
  // Map operations without a lock.
  ManagedService::Ptr getService(const ServiceKey& key) const;
  void putService(const ManagedService::Ptr& service);
  void putService(const ManagedService::Ptr& service, const ServerSpec& spec);
  ManagedService::Ptr removeService(const ManagedService& service);

  // Under the write lock: every entry of this service.
  void remove(const ManagedService& service);
  void remove(const String& id, const String& serviceName, const ServerSpec& spec);

  // callFailed: a call on the service's server failed (it was in use), so
  // that server is failed for every session.
  void reValidate(ManagedService& service, bool replaceAllowed, bool callFailed);
  void validateService(ManagedService& service);
  void handleConnectionError(ManagedService& service);
  void redirectServer(ServerSpec::Ptr& spec);
  void revalidateCMS(const ServerSpec::Ptr& spec);
  void invalidateServer(const ServerSpec::Ptr& failed);
  void adoptCMS();
  String validateServer(const ServerSpec::Ptr& spec, const String& uri);
  bool reconnectCMS(const ServerSpec::Ptr& spec, const String& cmsName, int32_t retries, bool tryMembers);
  static String parseRedirectTarget(const ZEP_zep_abuse& abuse);

  void expire();
  // expire for destructors: a write lock that cannot be had is reported, the
  // session is marked expired all the same and its services stay until it goes.
  void expireOrReport() noexcept;
  void getServiceInfo(const ServiceInfo& info) const;
  bool equals(const Ptr& other) const;

 protected:
  ~ManagedSession() override;

 private:
  struct Identity {
    String cms;
    String uri;
    String token;
  };
  using ServiceMap = Dunlib400::SIMap<ServiceKey, ManagedService::Ptr>;

  Identity identity() const;
  void setCMS(const String& cms);
  void setState(int32_t state) { m_state.store(state, std::memory_order_release); }
  std::vector<ManagedService::Ptr> distinctServices() const;
  void removeAll(const ManagedService& service);
  // The services of the map, emptied; the caller drops them after the lock.
  ServiceMap takeServices();
  ServerSpec::Ptr centralServerSpec(const ServerSpec& spec) const;
  // A CMS that a refusal names is followed only when it is a CMS of the cluster.
  String acceptedRedirectTarget(const ServerSpec::Ptr& spec, const ZEP_zep_abuse& abuse) const;

  Dunlib400::SISimplePtr<MRWLock> m_lock;
  ServiceMgr* m_serviceMgr;
  ManagedSessions* m_pool;
  std::atomic<int32_t> m_state{ALIVE};
  mutable std::mutex m_identityLock;  // leaf: guards m_identity only
  Identity m_identity;
  ServiceMap m_services;
  mutable std::atomic<int32_t> m_totalCount{1};
  mutable std::atomic<int32_t> m_outsideCount{1};
  uint64_t m_idCounter = 0;
};

// The session's read lock for one scope without a reference to the session,
// for a holder whose own reference keeps it (a service's internal one): a
// reference would move two counts that every caller of the session shares.
class SessionReadHold {
 public:
  explicit SessionReadHold(ManagedSession& session) : m_session(session) { m_session.lock(); }
  ~SessionReadHold() { m_session.releaseLock(); }
  SessionReadHold(const SessionReadHold&) = delete;
  SessionReadHold& operator=(const SessionReadHold&) = delete;

 private:
  ManagedSession& m_session;
};

}  // namespace Zeplibhelper400

#endif
