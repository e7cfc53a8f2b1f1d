#ifndef ZEPFRAMEWORK_ABSTRACTSTUBHELPER_H
#define ZEPFRAMEWORK_ABSTRACTSTUBHELPER_H

// The library's default stub helpers; hosts derive from them and write
// narrow and releaseStub.
//
// AbstractStubHelper::getService asks the process's service manager
// (ServiceMgrFactory::getServiceMgr) for getUnmanagedService with the service
// name, the spec and the URI; the logon token is not passed on. Every system
// exception is recoverable; the helper is not stateful.
//
// AbstractStubHelperEx also judges a server's zep_abuse: never recoverable.
//
//   class StoreHelper : public AbstractStubHelperEx {
//     CORBA::Object_ptr narrow(CORBA::Object_ptr o) override { return ZEP_ZEPi_InfoStoreEx4::_narrow(o); }
//     void releaseStub(CORBA::Object_ptr&) override {}
//   };

#include <zepnames.h>
#include <zepframework/imanagedservice.h>

namespace Zeplibhelper400 {

class AbstractStubHelper : public IManagedService::IStubHelper {
 public:
  CORBA::Object_ptr getService(const String& serviceName, ServerSpec::Ptr& spec, const String& userURI,
                               const String& logonToken) override;
  bool isRecoverable(const CORBA::SystemException& e) override;
  bool isStateful() override;
};

class AbstractStubHelperEx : public AbstractStubHelper {
 public:
  using AbstractStubHelper::isRecoverable;
  virtual bool isRecoverable(const ZEP_zep_abuse& e);
};

}  // namespace Zeplibhelper400

#endif
