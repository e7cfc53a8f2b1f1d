#ifndef ZEPFRAMEWORK_SERVICEMGRFACTORY_H
#define ZEPFRAMEWORK_SERVICEMGRFACTORY_H

// ServiceMgrFactory: the holder of the process's one service manager.
//
// init counts one user; the first effective call creates the manager, starts
// its ORB and BOA and gives it the socket directory as its bootstrap
// directory and the central-server directory as its default one. A failed
// start leaves no manager and the count at zero (getServiceMgr then answers
// an empty pointer). release counts one user off and drops the manager with
// the last one; a release with no user left is reported and counts nothing.
// reset forgets the manager without releasing it or touching the count.
// ServiceMgrFactoryInit pairs init and release over a scope; after a failed
// start it releases nothing, so it never takes a count another user holds:
//
//   ServiceMgrFactoryInit serviceManager;
//   CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
//
// The count only rises while it is above zero, so an init racing the last
// release either counts on the manager before it is dropped or waits for the
// factory lock and starts a new one.
//
// getServiceMgr returns a new reference to the manager, or an empty pointer
// (and an assertion report) while there is none. It takes the factory lock,
// the lock under which the manager is stored and dropped, so a reference it
// hands out is never to a manager being freed. Lock order: the factory lock
// comes after every framework lock and is held around nothing but the
// factory's own fields.
//
//   CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
//   if (manager) CORBA::ORB_var orb = manager->getORB();

#include <atomic>
#include <cstdint>

#include <dunlib/refcount.h>
#include <dunlib/sync.h>
#include <zepframework/iservicemgr.h>

namespace Zeplibhelper400 {

class ServiceMgr;

class ServiceMgrFactory {
 public:
  ServiceMgrFactory() = delete;

  static void init();
  static void release();
  static void reset();
  static Dunlib400::CSmartRefCountPtr<IServiceMgr> getServiceMgr();

 private:
  friend class ServiceMgrFactoryTesting;
  friend class ServiceMgrFactoryInit;

  // init; true when it counted a user.
  static bool countOneUser();

  // Adds one user while there is one already.
  static bool countUpWhileInUse();
  // The manager, started and given its directories; null when that failed.
  static IServiceMgr* startManager();

  static IServiceMgr* s_svcMgr;               // holds one reference, or null
  static std::atomic<int32_t> s_initCount;    // init calls not yet matched by release
  static Dunlib400::CS_Wrapper s_factoryLock;  // guards s_svcMgr
  static ServiceMgr* (*s_makeManager)();       // a new manager, not started
};

class ServiceMgrFactoryInit {
 public:
  ServiceMgrFactoryInit() : m_counted(ServiceMgrFactory::countOneUser()) {}
  ~ServiceMgrFactoryInit() {
    if (m_counted) ServiceMgrFactory::release();
  }
  ServiceMgrFactoryInit(const ServiceMgrFactoryInit&) = delete;
  ServiceMgrFactoryInit& operator=(const ServiceMgrFactoryInit&) { return *this; }

 private:
  bool m_counted;  // this guard's init counted a user
};

}  // namespace Zeplibhelper400

#endif
