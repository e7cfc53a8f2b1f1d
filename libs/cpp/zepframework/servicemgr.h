#ifndef ZEPFRAMEWORK_SERVICEMGR_H
#define ZEPFRAMEWORK_SERVICEMGR_H

// ServiceMgr: the implementation of IServiceMgr, with the manager's ORB and
// BOA, its two caches of service names per server, and its reader/writer
// lock. The IServiceMgr operations come with the manager's start-up and
// operations; until then the class is abstract.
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
//   redirectServer     moves the spec to another valid server of its kind
//   getClusterMembers  the names of the valid CMSes of the spec's cluster
//   isClusterCMS       whether a name (any of its aliases) is a CMS of the spec's cluster
//   manageCache, ping, pingServers   the interval work of the session pool
// pulse runs the session pool's interval work on the calling thread.

#include <omniORB4/CORBA.h>

#include <dunlib/containers.h>
#include <dunlib/jtcthread.h>
#include <dunlib/simpleptr.h>
#include <dunlib/swcharstring.h>
#include <pingernames.h>
#include <zepframework/iservicemgr.h>
#include <zepframework/servercontroller.h>

#include "mrwlock.h"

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
  virtual void redirectServer(ServerSpec::Ptr& spec, const String& userURI);                 // adopts
  virtual bool getClusterMembers(const ServerSpec::Ptr& spec, Dunlib400::SIArray<String>& names);
  virtual bool isClusterCMS(const ServerSpec::Ptr& spec, const String& name);                // adopts
  virtual void manageCache();                                                                // adopts
  virtual void ping(const String& cms, const SeqSessionIds& sessionIds);
  virtual void pingServers();

  void pulse();
  ManagedSessions& sessions() { return *m_sessions; }

 protected:
  ~ServiceMgr() override;

  ServerController& controller() { return *m_controller; }

 private:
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
