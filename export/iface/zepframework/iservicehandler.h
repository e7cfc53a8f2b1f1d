#ifndef ZEPFRAMEWORK_ISERVICEHANDLER_H
#define ZEPFRAMEWORK_ISERVICEHANDLER_H

// IServiceHandler: a host's strategy for one service of a service-aware
// server handler: whether a server offers the service now, and optionally
// the pick among the candidates. After addRef, release and the destructor:
//
//   isServiceAvailable   the server may serve the service
//   handlesSelection     true when selectServer below replaces the round robin
//   selectServer         one of the candidates

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zepframework/qbset.h>

namespace Zeplibhelper400 {

class IServiceHandler : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<IServiceHandler>;

  virtual bool isServiceAvailable(QBSet::BagPtr& server, const Dunlib400::SWCharString& serviceName) = 0;
  virtual bool handlesSelection() = 0;
  virtual QBSet::BagPtr selectServer(const QBSet::BagSet& servers) = 0;

 protected:
  ~IServiceHandler() override = default;
};

}  // namespace Zeplibhelper400

#endif
