#ifndef ZEPDEMO_SERVICEFACTORY_H
#define ZEPDEMO_SERVICEFACTORY_H

// The server factory of the demo's programs: it hosts a fixed set of named
// services and answers newService, newServices, getServices and
// getServiceSchema from it; any other name is refused with
// connection_failure. A service hosted as nil is listed, and newServices
// answers nil for it. A refusing factory raises connection_failure from
// getServices, newService and newServices (a server that is up but will not
// serve). It is a configurable factory (YORVSimpleFactory2) that stops as a
// YORVSimpleFactory does: killServer(0xFFFF) hands the stop to
// the process's server (SIServerController), whose stop calls RequestKill;
// any other code only records the request. The program's main thread waits
// for it (WaitForKill, KillRequested), then stops the factory (Stop:
// listeners, registration, the servant) and the ORB outside the upcall.
//
//   auto* factory = new ServiceFactory(orb, L"ZEP sample server 4.0",
//                                      {u"demo.SampleServer", u"APSClassFactory", nameServer, u"demo",
//                                       u"127.0.0.1", u"6400", true});
//   factory->SetService(L"InfoStore", infoStoreRef);
//   factory->_obj_is_ready(boa);
//   factory->startServer();   // registers and opens the discovery listener

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include <dunlib/swcharstring.h>
#include <implservnames.h>
#include <zeplibhelper/yorvsimplefactory2.h>

namespace ZepDemo {

class ServiceFactory : public Zeplibhelper400::YORVSimpleFactory2 {
 public:
  // The factory's registration arguments.
  struct Registration {
    Dunlib400::SWCharString name;
    Dunlib400::SWCharString kind;
    Dunlib400::SWCharString nameServer;
    Dunlib400::SWCharString context;
    Dunlib400::SWCharString ipv4Interface;
    Dunlib400::SWCharString port;
    bool registerFactory = false;
    // Where the IPv6 listener listens; with ipv4Interface empty, the only one.
    Dunlib400::SWCharString ipv6Interface = Dunlib400::SWCharString();
  };

  ServiceFactory(CORBA::ORB_ptr orb, std::wstring versionInfo, const Registration& registration);
  // Neither registers nor listens.
  ServiceFactory(CORBA::ORB_ptr orb, std::wstring versionInfo);

  // Hosts service under name (a copy of the reference), replacing one of that name.
  void SetService(const std::wstring& name, CORBA::Object_ptr service);
  void SetRefusing(bool refusing);

  void RequestKill();
  void WaitForKill();
  bool KillRequested();
  // killServer(0): stops the listeners, unbinds and disposes this servant.
  void Stop();

  CORBA::Object_ptr newService(const CORBA::WChar* serviceName, const CORBA::WChar* userUri) override;
  CORBA::WChar* versionInfo() override;
  CORBA::WChar* getVersion() override;
  CORBA::Float getZEPSchema() override;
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
