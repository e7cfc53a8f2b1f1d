#ifndef ZEPTEST_CONTROLLERSERVICEMGR_H
#define ZEPTEST_CONTROLLERSERVICEMGR_H

// ControllerServiceMgr: the tests' manager (testservicemgr.h) over its own
// server controller. The controller's forwards that sessions use
// (invalidateServer, validateServer, hasValidServer, redirectServer,
// getClusterMembers, isClusterCMS) are the real manager's, and an unmanaged
// service comes from the factory of the server the controller resolves for
// the spec (asked under the user URI for a central server only). Set its
// directories before use.
//
//   auto manager = Dunlib400::MakeRefCounted<ZepTest::ControllerServiceMgr>(ZepTest::TestOrb());
//   ZepTest::ScopedServiceMgr installed(manager);
//   manager->setBootstrapDirectory(IDirectory::Ptr(new RawSocketDirectory()));
//   manager->setDirectory(IDirectory::Ptr(new RawCMSDirectory()));

#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <zepframework/serverkinds.h>

#include "testservicemgr.h"

namespace ZepTest {

class ControllerServiceMgr : public TestServiceMgr {
 public:
  using TestServiceMgr::TestServiceMgr;
  using ServiceMgr = Zeplibhelper400::ServiceMgr;

  Zeplibhelper400::ServerController& serverController() { return controller(); }

  CORBA::Object_ptr getUnmanagedService(const String& serviceName, const SpecPtr& spec,
                                        const String& userURI) override {
    TestServiceMgr::getUnmanagedService(serviceName, spec, userURI);  // counts the call
    SpecPtr chosen(new Zeplibhelper400::ServerSpec(*spec));
    const String ior = controller().getYORVFactoryIOR(chosen, userURI);
    return Service(ior, serviceName,
                   chosen->getKind() == Zeplibhelper400::ServerKinds::CMS ? userURI : String());
  }

  // The service of that name from the factory of ior.
  CORBA::Object_ptr Service(const String& ior, const String& serviceName, const String& userURI) {
    CORBA::ORB_var orb = getORB();
    CORBA::Object_var object = orb->string_to_object(Dunlib400::SZEPString(ior).narrow());
    ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
    return factory->newService(Dunlib400::SZEPString(serviceName).wchar(), Dunlib400::SZEPString(userURI).wchar());
  }

  void invalidateServer(const SpecPtr& spec, const String& uri) override { ServiceMgr::invalidateServer(spec, uri); }
  String validateServer(const SpecPtr& spec, const String& uri) override {
    return ServiceMgr::validateServer(spec, uri);
  }
  bool hasValidServer(const SpecPtr& spec) override { return ServiceMgr::hasValidServer(spec); }
  bool hasFailedServer(const SpecPtr& spec) override { return ServiceMgr::hasFailedServer(spec); }
  void redirectServer(SpecPtr& spec, const String& uri) override { ServiceMgr::redirectServer(spec, uri); }
  bool getClusterMembers(const SpecPtr& spec, Dunlib400::SIArray<String>& names) override {
    return ServiceMgr::getClusterMembers(spec, names);
  }
  bool isClusterCMS(const SpecPtr& spec, const String& name) override { return ServiceMgr::isClusterCMS(spec, name); }
};

}  // namespace ZepTest

#endif
