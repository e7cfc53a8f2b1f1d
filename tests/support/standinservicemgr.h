#ifndef ZEPTEST_STANDINSERVICEMGR_H
#define ZEPTEST_STANDINSERVICEMGR_H

// StandInServiceMgr: the tests' service manager (testservicemgr.h) whose
// getUnmanagedService reaches a central server the way the real manager
// reaches one it has not met yet: it fetches the factory of the kind "aps"
// from the discovery listener at the spec's cms with GetIOR, and asks that
// factory for the service under the given user URI. Meant for the stand-in
// CMS (standincms.h). It counts the calls; a failure gives nil.
//
//   auto manager = Dunlib400::MakeRefCounted<ZepTest::StandInServiceMgr>(ZepTest::TestOrb());
//   ZepTest::ScopedServiceMgr installed(manager);

#include <string>
#include <vector>

#include <dunlib/csisocket.h>
#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <zeplibhelper/getior.h>

#include "testservicemgr.h"

namespace ZepTest {

class StandInServiceMgr : public TestServiceMgr {
 public:
  using TestServiceMgr::TestServiceMgr;

  CORBA::Object_ptr getUnmanagedService(const String& serviceName, const SpecPtr& spec,
                                        const String& userURI) override {
    TestServiceMgr::getUnmanagedService(serviceName, spec, userURI);  // counts the call
    String host;
    int32_t port = -1;
    if (Dunlib400::CSISocket::splitNamePortDetailed(spec->getCMS(), host, port) != Dunlib400::CSISocket::SPLIT_OK)
      return CORBA::Object::_nil();
    std::string narrowHost;
    host.copyTo(narrowHost);
    std::vector<char> ior(64 * 1024);
    uint32_t length = static_cast<uint32_t>(ior.size());
    if (GetIOR(narrowHost.c_str(), port, "aps", ior.data(), &length, nullptr, nullptr) != GETIOR_OK)
      return CORBA::Object::_nil();
    CORBA::ORB_var orb = getORB();
    CORBA::Object_var object = orb->string_to_object(ior.data());
    ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
    return factory->newService(Dunlib400::SZEPString(serviceName).wchar(), Dunlib400::SZEPString(userURI).wchar());
  }
};

}  // namespace ZepTest

#endif
