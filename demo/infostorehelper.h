#ifndef ZEPDEMO_INFOSTOREHELPER_H
#define ZEPDEMO_INFOSTOREHELPER_H

// The stub helper of the demo's managed InfoStores: the library's
// AbstractStubHelperEx (the service manager hands out the service; every
// system exception is recoverable, a server's zep_abuse is not) narrowing
// to ZEP_ZEPi_InfoStoreEx4; and the factory a session makes it with.
//
//   ZepDemo::InfoStoreHelperFactory helpers;
//   ManagedService::Ptr store = manager->getManagedService(IManagedService::NEW_ID, u"InfoStore",
//                                                          spec, uri, token, helpers);
//   ZEP_ZEPi_InfoStoreEx4_ptr stub = ZEP_ZEPi_InfoStoreEx4::_narrow(store->getStub());

#include <zepframework/abstractstubhelper.h>

namespace ZepDemo {

class InfoStoreHelper : public Zeplibhelper400::AbstractStubHelperEx {
 public:
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override;
  // The managed service releases the stub; nothing else is held.
  void releaseStub(CORBA::Object_ptr& stub) override;
};

class InfoStoreHelperFactory : public Zeplibhelper400::IManagedService::IHelperFactory {
 public:
  Zeplibhelper400::IManagedService::IStubHelper* createHelper() override;
};

}  // namespace ZepDemo

#endif
