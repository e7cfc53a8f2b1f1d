#ifndef ZEPFRAMEWORK_MANAGEDSESSIONS_H
#define ZEPFRAMEWORK_MANAGEDSESSIONS_H

// ManagedSessions: the service manager's pool of sessions, one per CMS, user
// URI, kind and criteria (the request key), also kept under the key of the
// session itself (its CMS and URI) once it was validated again.
//
// pulse is the client side's only interval work and runs on every proxied
// call: a keep-alive ping of the live sessions per CMS every PING_INTERVAL,
// the handlers' cache management every CACHEMGR_INTERVAL and their server
// pings every PINGSERVERS_INTERVAL (ms of STime::GetCoarseTime, compared by unsigned
// difference so that the tick's wrap changes nothing). A due pass moves its
// stamp before it runs, so one thread per interval starts it; with nothing
// due pulse reads three atomics and takes no lock. takeDuePasses takes the
// due passes alone (it moves their stamps and takes no lock, so a caller may
// hold a session's lock) and runPasses runs them later.
//
// The per-thread redirected flag marks a request that was already moved to
// another server, so one get redirects at most once; get clears it on every
// way out.
//
// Locking: the pool's MRWLock guards the map. The pool never holds it while
// it calls into a session or sends a ping; sessions call validate and
// invalidate under their own write lock. Order: session pool -> session ->
// service manager -> controller, where a session may hold its lock while it
// waits for the pool's.

#include <atomic>
#include <cstdint>

#include <dunlib/containers.h>
#include <dunlib/jtctss.h>
#include <dunlib/refcount.h>
#include <dunlib/simpleptr.h>
#include <dunlib/swcharstring.h>
#include <zepframework/managedservice.h>
#include <zepframework/servicekey.h>

#include "managedsession.h"
#include "../lock/mrwlock.h"

namespace Zeplibhelper400 {

class ManagedSessions : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<ManagedSessions>;
  using String = Dunlib400::SWCharString;

  static constexpr int32_t PING_INTERVAL = 60000;
  static constexpr int32_t CACHEMGR_INTERVAL = 120000;
  static constexpr int32_t PINGSERVERS_INTERVAL = 288300;

  explicit ManagedSessions(ServiceMgr* manager);
  ManagedSessions(const ManagedSessions&) = delete;
  ManagedSessions& operator=(const ManagedSessions&) = delete;

  ManagedService::Ptr get(const String& id, const String& serviceName, ServerSpec::Ptr& spec, const String& uri,
                          const String& token, IManagedService::IHelperFactory& factory);
  void remove(const String& id, const String& serviceName, const ServerSpec::Ptr& spec, const String& uri);
  void expireSession(const String& uri, const ServerSpec::Ptr& spec);
  void invalidate(const ServerSpec::Ptr& spec, const ManagedSession& session);
  void validate(ManagedSession& session);
  void getServiceInfo(const ManagedSession::ServiceInfo& info);
  void pulse();
  // The bits of the due passes (0: none due).
  uint32_t takeDuePasses();
  void runPasses(uint32_t due);

  bool isServerRedirected() const;
  void setServerRedirected(bool redirected);
  bool canRedirectServer(const ServerSpec::Ptr& spec) const;

  void lock();
  void lockModify();
  void releaseLock();

 protected:
  ~ManagedSessions() override;

 private:
  using SessionMap = Dunlib400::SIMap<ServiceKey, ManagedSession::Ptr>;

  static ServiceKey createSessionKey(const ServerSpec& spec, const String& uri);
  ManagedSession::Ptr getSession(const ServiceKey& key) const;
  void putSession(const ServiceKey& key, const ManagedSession::Ptr& session) { m_sessions[key] = session; }
  ManagedSession::Ptr findOrCreate(const ServerSpec::Ptr& spec, const String& uri, const String& token);
  void pingSessions();

  ServiceMgr* m_serviceMgr;
  SessionMap m_sessions;
  std::atomic<int32_t> m_pingStamp;
  std::atomic<int32_t> m_cacheStamp;
  std::atomic<int32_t> m_serverPingStamp;
  Dunlib400::SISimplePtr<MRWLock> m_lock;
  char m_redirectionMarker = 0;  // the flag's value while set
  bool m_hasRedirectionKey = false;
  Dunlib400::JTCThreadKey m_redirectionKey = 0;
};

}  // namespace Zeplibhelper400

#endif
