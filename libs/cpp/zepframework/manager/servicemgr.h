#ifndef ZEPFRAMEWORK_SERVICEMGR_H
#define ZEPFRAMEWORK_SERVICEMGR_H

// ServiceMgr: the implementation of IServiceMgr, with the manager's ORB and
// BOA, its two caches of service names per server, and its reader/writer
// lock.
//
// Factories and services (servicemgr_factory.cpp, servicemgr_unmanaged.cpp):
//   getYORVFactory takes the IOR the server controller picks and narrows it
//   to YORVFactoryEx, else YORVFactory; an empty IOR gives nil without asking
//   the ORB. The narrow's type check is a probe bounded by P; a server that
//   fails it is marked failed before the failure passes on. The factory
//   handed out carries the ORB's call time-out, not P. requestService asks a factory for one service: an Ex factory
//   gets the spec's cookie as SI_SERVICE_ID in a bag (none for "", NO_ID and
//   LB_ID) and its reply's SI_SERVICE_ID becomes the cookie.
//   getUnmanagedService sends the user URI only to a CMS ("aps"). A
//   TRANSIENT or COMM_FAILURE is tried twice more, each retry rebuilding the
//   spec's records under the write lock and then asking the factory without
//   it; the failures end in code 5, as a factory's connection_failure does at
//   once; both, and a retry's failed rebuild, invalidate the server.
//   Every other failure, CORBA::TIMEOUT included (a timed-out request may
//   already have made a service), reaches the caller unchanged.
// Name caches (servicemgr_names.cpp), filled once per server name, never
//   refreshed: the factory's getServices, and the getServices of its
//   "ZEPAdministrator". The remote calls that fill them run under the write
//   lock, so a slow server holds discovery up for up to the ORB's call
//   time-out. A failed fill stores nothing.
// getORB is virtual and the operations reach the ORB through it, so that a
// test can run the manager over an ORB of its own.
//
// The lock guards the two name caches and, through the server controller,
// every server handler's cache: lookups hold it for reading, changes for
// writing. It cannot be upgraded, so a lookup that must change something
// gives its read lock back and takes the write lock. Lock order: the session
// pool's and a session's locks may be held when this one is taken, never the
// other way round; the server controller's critical section may be taken
// while this one is held, never the other way round.
//
//   lock()        read lock, without limit
//   lockModify()  write lock, without limit; a read holder's call throws
//                 ZEPFrameworkException code 17 after an assertion report
//   releaseLock() gives back one level
// Each adopts the calling thread. Use MRWLockHelper to pair them:
//
//   MRWLockHelper<ServiceMgr> held(this, MRWLockHelper<ServiceMgr>::READ);
//
// The server controller is created with the manager. Its operations that the
// sessions, the session pool and the stub helpers use forward to it; those
// marked "adopts" first adopt the calling thread into the thread library.
// They take the manager's lock themselves: a caller must not hold its read
// lock. They stay virtual so that the tests' managers can script them.
//   invalidateServer   the spec's server failed (the URI is not used)
//   validateServer     the name of a valid server for the spec; the spec stays
//   hasValidServer     whether the cache holds a valid server for the spec
//   hasFailedServer    whether it holds the spec's server as failed (a
//                      failed call, probe or logon; an aged record is not)
//   redirectServer     moves the spec to another valid server of its kind
//   getClusterMembers  the names of the valid CMSes of the spec's cluster
//   isClusterCMS       whether a name (any of its aliases) is a CMS of the spec's cluster
//   manageCache, ping, pingServers   the interval work of the session pool
// pulse runs the session pool's interval work on the calling thread.
//
// Probes: probeTimeout() is P (the KVR ProbeTimeout, managerorbsettings.h),
// the time-out of each liveness check and narrow of re-validation and server
// selection. outsideLock runs a probe with the manager's lock given back
// when the calling thread holds it at exactly one level, and takes it again
// in the same mode before it returns, so that a hung server holds up only
// the thread that asked it; a thread holding the lock at more levels probes
// under it. A probe that fails marks its server failed in the controller.

#include <atomic>
#include <cstdint>
#include <functional>

#include <omniORB4/CORBA.h>

#include <dunlib/containers.h>
#include <dunlib/jtcthread.h>
#include <dunlib/simpleptr.h>
#include <dunlib/swcharstring.h>
#include <pingernames.h>
#include <zepframework/iservicemgr.h>
#include <zepframework/servercontroller.h>

#include "../lock/mrwlock.h"
#include "managerorbsettings.h"

namespace Zeplibhelper400 {

class ManagedSessions;

class ServiceMgr : public IServiceMgr {
 public:
  // Server name to the service names of that server.
  using NameCache = Dunlib400::SIMap<String, NameSet>;

  ServiceMgr();

  // Starts or takes the process's ORB and BOA (managerorbstartup.h) with the
  // calling thread adopted; false when that fails. The factory calls it once,
  // under its lock; the parts of the manager exist from its construction.
  bool init();

  ImplServ_YORVFactory_ptr getYORVFactory(const String& userURI, const ServerSpec::Ptr& spec) override;
  String getYORVFactoryIOR(const ServerSpec::Ptr& spec, const String& userURI) override;
  void getServerServices(const ServerSpec::Ptr& spec, const String& userURI, bool adminOnly,
                         NameSet& names) override;
  CORBA::Object_ptr getUnmanagedService(const String& serviceName, const ServerSpec::Ptr& spec,
                                        const String& userURI) override;
  Dunlib400::CSmartRefCountPtr<ManagedService> getManagedService(
      const String& serviceId, const String& serviceName, ServerSpec::Ptr& spec, const String& userURI,
      const String& logonToken, IManagedService::IHelperFactory& helperFactory) override;
  void removeManagedService(const String& serviceId, const String& serviceName, const ServerSpec::Ptr& spec,
                            const String& userURI) override;
  void expireSession(const String& userURI, const ServerSpec::Ptr& spec) override;
  CORBA::ORB_ptr getORB() override;
  void getServiceInfo(const ServiceInfo* info) override;

  // One service object of factory; serverURI goes to the factory as it is.
  // The caller adopts the thread.
  CORBA::Object_ptr requestService(ImplServ_YORVFactory_ptr factory, const String& serviceName,
                                   const String& serverURI, const ServerSpec::Ptr& spec);
  void getFactoryServices(const ServerSpec::Ptr& spec, const String& userURI);
  bool isServiceHosted(const String& serviceName, const ServerSpec::Ptr& spec, const String& userURI);
  void getAdminServices(const ServerSpec::Ptr& spec, const String& userURI);

  void lock();
  void lockModify();
  void releaseLock();

  // The server controller's slots of IServiceMgr.
  void clearServerInfo(const ServerSpec::Ptr& spec) override;
  void setBootstrapDirectory(const Dunlib400::CSmartRefCountPtr<IDirectory>& directory) override;
  void setDirectory(const Dunlib400::CSmartRefCountPtr<IDirectory>& directory) override;
  void registerHandler(const String& serverKind, const Dunlib400::CSmartRefCountPtr<IServerHandler>& handler) override;

  virtual void addCMSServers(const ServerController::BagSet& records);                      // adopts
  virtual void invalidateServer(const ServerSpec::Ptr& spec, const String& userURI);         // adopts
  virtual String validateServer(const ServerSpec::Ptr& spec, const String& userURI);         // adopts
  virtual bool hasValidServer(const ServerSpec::Ptr& spec);                                  // adopts
  virtual bool hasFailedServer(const ServerSpec::Ptr& spec);                                 // adopts
  virtual void redirectServer(ServerSpec::Ptr& spec, const String& userURI);                 // adopts
  virtual bool getClusterMembers(const ServerSpec::Ptr& spec, Dunlib400::SIArray<String>& names);
  virtual bool isClusterCMS(const ServerSpec::Ptr& spec, const String& name);                // adopts
  virtual void manageCache();                                                                // adopts
  virtual void ping(const String& cms, const SeqSessionIds& sessionIds);
  virtual void pingServers();

  void pulse();
  ManagedSessions& sessions() { return *m_sessions; }

  uint32_t probeTimeout() const { return m_probeTimeoutMs.load(std::memory_order_relaxed); }
  // init sets it from the KVR; the tests' managers, which start no ORB, set it here.
  void setProbeTimeout(uint32_t milliseconds) { m_probeTimeoutMs.store(milliseconds, std::memory_order_relaxed); }
  void outsideLock(const std::function<void()>& probe);

 protected:
  ~ServiceMgr() override;

  ServerController& controller() { return *m_controller; }

 private:
  // The factory after a retry's rebuild of the spec's records, under the write lock.
  ImplServ_YORVFactory_ptr rebuildAndResolve(const ServerSpec::Ptr& spec, const String& userURI);
  // When the spec's own server has no valid record, has it rebuilt from the
  // directory (best effort: a server still not valid is traced). Under the write lock.
  void validateOwnServer(const ServerSpec::Ptr& spec, const String& userURI);

  std::atomic<uint32_t> m_probeTimeoutMs{ManagerOrbSettings::DEFAULT_PROBE_TIMEOUT_MS};
  CORBA::ORB_var m_orb;
  CORBA::BOA_var m_boa;
  Dunlib400::JTCInitialize m_threadLibrary;
  NameCache m_serviceNames;
  NameCache m_adminNames;
  Dunlib400::SISimplePtr<MRWLock> m_lock;
  // Declared before the session pool, so that it outlives the sessions' expiry.
  ServerController::Ptr m_controller;
  // Created by the constructor; its destructor expires every session.
  Dunlib400::CSmartRefCountPtr<ManagedSessions> m_sessions;
};

}  // namespace Zeplibhelper400

#endif
