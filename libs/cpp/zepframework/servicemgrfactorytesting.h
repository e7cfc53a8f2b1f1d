#ifndef ZEPFRAMEWORK_SERVICEMGRFACTORYTESTING_H
#define ZEPFRAMEWORK_SERVICEMGRFACTORYTESTING_H

// For tests only: store a service manager of the tests' own in
// ServiceMgrFactory, so that the framework's classes reach it through
// getServiceMgr, and clear it again. Both take the factory lock; the use
// count is left alone. tests/support/testservicemgr.h wraps them.

#include <dunlib/refcount.h>
#include <zepframework/servicemgrfactory.h>

namespace Zeplibhelper400 {

class ServiceMgrFactoryTesting {
 public:
  // Stores `manager` with a reference of its own, releasing one stored before.
  static void install(const Dunlib400::CSmartRefCountPtr<IServiceMgr>& manager);
  // Releases and forgets the stored manager.
  static void clear();
};

}  // namespace Zeplibhelper400

#endif
