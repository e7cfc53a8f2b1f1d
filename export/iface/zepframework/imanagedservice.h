#ifndef ZEPFRAMEWORK_IMANAGEDSERVICE_H
#define ZEPFRAMEWORK_IMANAGEDSERVICE_H

// IManagedService: the failover-aware reference to one remote service that
// IServiceMgr::getManagedService hands out, reference counted.
//
// Its nested interfaces are declared here so that the service manager's
// interface can name them:
//   IStubHelper     the per-interface strategy of one managed service;
//   IHelperFactory  supplied by the host with each getManagedService call;
//                   makes the stub helper of a new managed service.
// The managed-service layer defines their operations.

#include <dunlib/refcount.h>

namespace Zeplibhelper400 {

class IManagedService : public Dunlib400::CRefCount {
 public:
  class IStubHelper;
  class IHelperFactory;

 protected:
  ~IManagedService() override = default;
};

}  // namespace Zeplibhelper400

#endif
