/*
 * Changes the private statics of ServiceMgrFactory under its lock, while the atomic count is read
 * without it.
 */
#include "servicemgrfactorytesting.h"

namespace Zeplibhelper400 {

void ServiceMgrFactoryTesting::install(const Dunlib400::CSmartRefCountPtr<IServiceMgr>& manager) {
  Dunlib400::CSmartRefCountPtr<IServiceMgr> previous;
  {
    Dunlib400::CS_Lock factory(ServiceMgrFactory::s_factoryLock);
    // previous takes over the old reference and, being declared outside the block, releases it
    // after the lock is let go.
    previous.reset(ServiceMgrFactory::s_svcMgr);
    ServiceMgrFactory::s_svcMgr = Dunlib400::CSmartRefCountPtr<IServiceMgr>(manager).detach();
  }
}

void ServiceMgrFactoryTesting::clear() { install({}); }

void ServiceMgrFactoryTesting::setMaker(ServiceMgr* (*maker)()) {
  Dunlib400::CS_Lock factory(ServiceMgrFactory::s_factoryLock);
  ServiceMgrFactory::s_makeManager = maker;
}

int32_t ServiceMgrFactoryTesting::initCount() { return ServiceMgrFactory::s_initCount.load(); }

}  // namespace Zeplibhelper400
