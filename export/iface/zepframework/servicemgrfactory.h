#ifndef ZEPFRAMEWORK_SERVICEMGRFACTORY_H
#define ZEPFRAMEWORK_SERVICEMGRFACTORY_H

// ServiceMgrFactory: the holder of the process's one service manager.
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

class ServiceMgrFactory {
 public:
  ServiceMgrFactory() = delete;

  static Dunlib400::CSmartRefCountPtr<IServiceMgr> getServiceMgr();

 private:
  friend class ServiceMgrFactoryTesting;

  static IServiceMgr* s_svcMgr;               // holds one reference, or null
  static std::atomic<int32_t> s_initCount;    // init calls not yet matched by release
  static Dunlib400::CS_Wrapper s_factoryLock;  // guards s_svcMgr
};

}  // namespace Zeplibhelper400

#endif
