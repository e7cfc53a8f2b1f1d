#ifndef ZEPDEMO_SERVICEFACTORY_H
#define ZEPDEMO_SERVICEFACTORY_H

// The server factory of the demo's programs: it hosts a fixed set of named
// services and answers newService, newServices, getServices and
// getServiceSchema from it; any other name is refused with
// connection_failure. A service hosted as nil is listed, and newServices
// answers nil for it. A refusing factory raises connection_failure from
// getServices, newService and newServices (a server that is up but will not
// serve). killServer only records the request; the program's
// main thread waits for it (WaitForKill, KillRequested) and stops the ORB
// outside the upcall.
//
//   ServiceFactory factory(L"ZEP sample server 4.0");
//   factory.SetService(L"InfoStore", infoStoreRef);

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include <implservnames.h>

namespace ZepDemo {

class ServiceFactory : public ImplServ_YORVFactory_skel {
 public:
  explicit ServiceFactory(std::wstring versionInfo);

  // Hosts service under name (a copy of the reference), replacing one of that name.
  void SetService(const std::wstring& name, CORBA::Object_ptr service);
  void SetRefusing(bool refusing);

  void WaitForKill();
  bool KillRequested();

  CORBA::Object_ptr newService(const CORBA::WChar* serviceName, const CORBA::WChar* userUri) override;
  CORBA::WChar* versionInfo() override;
  CORBA::WChar* getVersion() override;
  CORBA::WChar* startTime() override;
  CORBA::Float getZEPSchema() override;
  CORBA::Boolean isServerReady() override;
  CORBA::Boolean isServerShutdownPending() override;
  CORBA::Object_ptr newBrowser(const CORBA::WChar* browserName, const CORBA::WChar* userUri) override;
  void killServer(CORBA::UShort how) override;
  CORBA::Boolean isShareable() override;
  CORBA::Boolean isTerminateOnIdle() override;
  CORBA::Long maxConnects() override;
  CORBA::Long currentConnects() override;
  ZEP_SeqNames* getServices() override;
  CORBA::Float getServiceSchema(const CORBA::WChar* serviceName) override;
  ImplServ_YORVFactory::SeqObjects* newServices(const ZEP_SeqNames& serviceNames,
                                                const ZEP_SeqNames& userUris) override;

 private:
  // A new reference to the service of that name; nil when there is none.
  CORBA::Object_ptr Service(const CORBA::WChar* serviceName);
  ImplServ_YORVFactory::connection_failure UnknownService();
  void CheckServing();

  const std::wstring versionInfo_;
  std::mutex mutex_;
  std::map<std::wstring, CORBA::Object_var> services_;
  std::condition_variable killed_;
  bool killRequested_ = false;
  bool refusing_ = false;
};

}  // namespace ZepDemo

#endif
