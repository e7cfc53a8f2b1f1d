/*
 * Hands out the process's service manager; callers must be ready for a null pointer when none is
 * stored.
 */
#include <zepframework/servicemgrfactory.h>

#include "frameworkassert.h"

namespace Zeplibhelper400 {

IServiceMgr* ServiceMgrFactory::s_svcMgr = nullptr;
std::atomic<int32_t> ServiceMgrFactory::s_initCount{0};
Dunlib400::CS_Wrapper ServiceMgrFactory::s_factoryLock;

Dunlib400::CSmartRefCountPtr<IServiceMgr> ServiceMgrFactory::getServiceMgr() {
  Dunlib400::CS_Lock factory(s_factoryLock);
  if (!s_svcMgr) {
    ZEP_FRAMEWORK_ASSERT("ServiceMgrFactory", u"s_svcMgr!= NULL",
                         u"ServiceMgrFactory::Init must be called before use getServiceMgr()");
    return {};
  }
  // The reference is added while the factory lock is held, so the stored manager cannot be cleared
  // in between.
  return Dunlib400::CSmartRefCountPtr<IServiceMgr>(s_svcMgr, Dunlib400::AddRef);
}

}  // namespace Zeplibhelper400
