#ifndef ZEPTEST_TESTSERVICEMGR_H
#define ZEPTEST_TESTSERVICEMGR_H

// TestServiceMgr: a service manager of the tests' own, for the framework's
// classes that reach the ORB and their services through
// ServiceMgrFactory::getServiceMgr. lock, lockModify and releaseLock are the
// real manager's. getORB answers the ORB it was given; getUnmanagedService
// answers the object set for the service name with setService (nil when none)
// and counts the calls; clearServerInfo, setBootstrapDirectory, setDirectory
// and registerHandler are the real manager's (its server controller); every
// other slot does nothing and answers an empty value (getManagedService
// throws: it has none). The controller's forwards of ServiceMgr answer
// "nothing known": no valid server, the spec's own name, no cluster members,
// no CMS of the cluster (the controller itself stays reachable through
// controller()). Derive from it and override what a test needs.
//
// ScopedServiceMgr stores a manager in ServiceMgrFactory for its scope.
//
//   auto manager = Dunlib400::MakeRefCounted<ZepTest::TestServiceMgr>(ZepTest::TestOrb());
//   manager->setService(u"InfoStore", store);
//   ZepTest::ScopedServiceMgr installed(manager);
//   ... code under test calls ServiceMgrFactory::getServiceMgr() ...

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include <dunlib/refcount.h>

#include "../../libs/cpp/zepframework/manager/servicemgr.h"
#include "../../libs/cpp/zepframework/manager/servicemgrfactorytesting.h"

namespace ZepTest {

class TestServiceMgr : public Zeplibhelper400::ServiceMgr {
 public:
  using SpecPtr = Zeplibhelper400::ServerSpec::Ptr;

  explicit TestServiceMgr(CORBA::ORB_ptr orb = CORBA::ORB::_nil()) : m_orb(CORBA::ORB::_duplicate(orb)) {}

  // The object getUnmanagedService answers for `serviceName` (duplicated).
  void setService(const String& serviceName, CORBA::Object_ptr service) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_services[serviceName.str()] = CORBA::Object::_duplicate(service);
  }
  int unmanagedServiceCalls() const { return m_unmanagedCalls.load(); }

  ImplServ_YORVFactory_ptr getYORVFactory(const String&, const SpecPtr&) override { return ImplServ::YORVFactory::_nil(); }
  String getYORVFactoryIOR(const SpecPtr&, const String&) override { return {}; }
  void getServerServices(const SpecPtr&, const String&, bool, NameSet&) override {}
  CORBA::Object_ptr getUnmanagedService(const String& serviceName, const SpecPtr&, const String&) override {
    ++m_unmanagedCalls;
    std::lock_guard<std::mutex> guard(m_mutex);
    auto found = m_services.find(serviceName.str());
    return found == m_services.end() ? CORBA::Object::_nil() : CORBA::Object::_duplicate(found->second.in());
  }
  Dunlib400::CSmartRefCountPtr<Zeplibhelper400::ManagedService> getManagedService(
      const String&, const String&, SpecPtr&, const String&, const String&,
      Zeplibhelper400::IManagedService::IHelperFactory&) override {
    throw std::logic_error("TestServiceMgr has no managed services");
  }
  void removeManagedService(const String&, const String&, const SpecPtr&, const String&) override {}
  void expireSession(const String&, const SpecPtr&) override {}
  CORBA::ORB_ptr getORB() override { return CORBA::ORB::_duplicate(m_orb.in()); }
  void getServiceInfo(const ServiceInfo*) override {}

  void invalidateServer(const SpecPtr&, const String&) override {}
  String validateServer(const SpecPtr& spec, const String&) override { return spec->getName(); }
  bool hasValidServer(const SpecPtr&) override { return false; }
  bool hasFailedServer(const SpecPtr&) override { return false; }
  void redirectServer(SpecPtr&, const String&) override {}
  bool getClusterMembers(const SpecPtr&, Dunlib400::SIArray<String>& names) override {
    names.clear();
    return false;
  }
  bool isClusterCMS(const SpecPtr&, const String&) override { return false; }
  void manageCache() override {}
  void ping(const String&, const SeqSessionIds&) override {}
  void pingServers() override {}

 private:
  CORBA::ORB_var m_orb;
  std::mutex m_mutex;
  std::map<std::u16string, CORBA::Object_var> m_services;
  std::atomic<int> m_unmanagedCalls{0};
};

class ScopedServiceMgr {
 public:
  explicit ScopedServiceMgr(const Dunlib400::CSmartRefCountPtr<Zeplibhelper400::IServiceMgr>& manager) {
    Zeplibhelper400::ServiceMgrFactoryTesting::install(manager);
  }
  ~ScopedServiceMgr() { Zeplibhelper400::ServiceMgrFactoryTesting::clear(); }
  ScopedServiceMgr(const ScopedServiceMgr&) = delete;
  ScopedServiceMgr& operator=(const ScopedServiceMgr&) = delete;
};

}  // namespace ZepTest

#endif
