#ifndef ZEPFRAMEWORK_SERVICEMGRFACTORYTESTING_H
#define ZEPFRAMEWORK_SERVICEMGRFACTORYTESTING_H

// For tests only: store a service manager of the tests' own in
// ServiceMgrFactory, so that the framework's classes reach it through
// getServiceMgr, and clear it again. Both take the factory lock; the use
// count is left alone. tests/support/testservicemgr.h wraps them. setMaker
// chooses the manager ServiceMgrFactory::init makes; the use count is read
// through initCount.

#include <cstdint>

#include <dunlib/refcount.h>
#include <zepframework/servicemgrfactory.h>

namespace Zeplibhelper400 {

class ServiceMgrFactoryTesting {
 public:
  // Stores `manager` with a reference of its own, releasing one stored before.
  static void install(const Dunlib400::CSmartRefCountPtr<IServiceMgr>& manager);
  // Releases and forgets the stored manager.
  static void clear();
  // Called by init under the factory lock; the manager it answers is started there.
  static void setMaker(ServiceMgr* (*maker)());
  static int32_t initCount();
};

}  // namespace Zeplibhelper400

#endif
