#ifndef TESTS_ZEPPROXIES_STORESERVERS_H
#define TESTS_ZEPPROXIES_STORESERVERS_H

// The proxies over real processes: two store servers of the kind
// "APSClassFactory" (zepproxies_store_peer, sharing one ledger file) in the
// stand-in CMS's table, and a managed "InfoStore" on one of them, obtained
// through the session pool of a ControllerServiceMgr (its server controller
// asks the stand-in CMS). Kill ends a server by its PID; Restart starts a
// new process in its place and writes its new IOR into the CMS's table.
//
//   proxytest::StoreServers servers("failover_test");
//   ASSERT_EQ("", servers.error());
//   StoreManager manager;  ...  manager.NewService(servers.cmsName());
//   servers.Kill(0); servers.Restart(0);

#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <zep_i_proxy.h>
#include <zepframework/abstractstubhelper.h>
#include <zepframework/rawcmsdirectory.h>
#include <zepframework/rawsocketdirectory.h>
#include <support/controllerservicemgr.h>
#include <support/demoserver.h>
#include <support/scratchfolder.h>
#include <support/standincms.h>
#include <support/widetext.h>

#include "../../libs/cpp/zepframework/sessions/managedsessions.h"

namespace proxytest {

class StoreServers {
 public:
  static constexpr int kCount = 2;

  explicit StoreServers(const std::string& stem) : m_scratch(stem), m_ledger((m_scratch.path() / "ledger").string()) {
    std::ofstream(m_ledger, std::ios::trunc).flush();
    for (int i = 0; i < kCount; ++i) Start(i);
    m_cms = std::make_unique<ZepTest::StandInCms>(Table());
  }

  // Why the processes did not start; empty when they did.
  std::string error() const {
    for (const auto& server : m_servers)
      if (!server->error().empty()) return server->error();
    return m_cms->error();
  }
  std::string cmsName() const { return m_cms->name(); }
  const std::string& ledger() const { return m_ledger; }
  static std::string Name(int i) { return i == 0 ? "store.First" : "store.Second"; }
  // The index of the server of that name; -1 for none.
  static int IndexOf(const std::string& name) {
    for (int i = 0; i < kCount; ++i)
      if (Name(i) == name) return i;
    return -1;
  }

  const std::string& factoryIor(int i) const { return m_servers[i]->factoryIor(); }
  int pid(int i) const { return m_servers[i]->pid(); }
  void Kill(int i) { m_servers[i]->Kill(); }
  // A new process in the place of server i; its IOR goes into the CMS's table.
  void Restart(int i) {
    Start(i);
    m_cms->WriteTable(Table());
  }

 private:
  void Start(int i) {
    m_servers[i].reset();
    m_servers[i] = std::make_unique<ZepTest::DemoServer>(
        std::vector<std::string>{"--name", Name(i), "--ledger", m_ledger}, "zepproxies_store_peer");
  }
  std::string Table() const {
    std::string rows;
    for (int i = 0; i < kCount; ++i)
      rows += std::string(i ? ", " : "") + R"({"id": )" + std::to_string(201 + i) + R"(, "name": ")" + Name(i) +
              R"(", "server": ")" + m_servers[i]->discovery() + R"(", "kind": "APSClassFactory", "ior": ")" +
              m_servers[i]->factoryIor() + R"("})";
    return R"({"cluster": "storecluster", "servers": [)" + rows + "]}";
  }

  ZepTest::ScratchFolder m_scratch;
  std::string m_ledger;
  std::array<std::unique_ptr<ZepTest::DemoServer>, kCount> m_servers;
  std::unique_ptr<ZepTest::StandInCms> m_cms;
};

// Narrows to InfoStoreEx4, counts as recoverable what the library's default
// helper does, and counts per thread the system exceptions it judged and
// those among them that completed maybe, and when it judged the last.
class StoreHelper : public Zeplibhelper400::AbstractStubHelperEx {
 public:
  static int& Judged() {
    static thread_local int count = 0;
    return count;
  }
  static int& MaybeCompleted() {
    static thread_local int count = 0;
    return count;
  }
  static std::chrono::steady_clock::time_point& LastJudged() {
    static thread_local std::chrono::steady_clock::time_point when;
    return when;
  }
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override { return ZEP_ZEPi_InfoStoreEx4::_narrow(service); }
  void releaseStub(CORBA::Object_ptr&) override {}
  bool isRecoverable(const CORBA::SystemException& e) override {
    ++Judged();
    LastJudged() = std::chrono::steady_clock::now();
    if (e.completed() == CORBA::COMPLETED_MAYBE) ++MaybeCompleted();
    return AbstractStubHelperEx::isRecoverable(e);
  }
  using AbstractStubHelperEx::isRecoverable;
};

class StoreHelperFactory : public Zeplibhelper400::IManagedService::IHelperFactory {
 public:
  Zeplibhelper400::IManagedService::IStubHelper* createHelper() override { return new StoreHelper; }
};

// The process's service manager for the stores, installed for its lifetime.
class StoreManager {
 public:
  explicit StoreManager(CORBA::ORB_ptr orb)
      : m_manager(Dunlib400::MakeRefCounted<ZepTest::ControllerServiceMgr>(orb)), m_installed(m_manager) {
    m_manager->setBootstrapDirectory(Zeplibhelper400::IDirectory::Ptr(new Zeplibhelper400::RawSocketDirectory()));
    m_manager->setDirectory(Zeplibhelper400::IDirectory::Ptr(new Zeplibhelper400::RawCMSDirectory()));
  }

  // A managed "InfoStore" of a server of the kind in the cluster of the CMS.
  Zeplibhelper400::ManagedService::Ptr NewService(const std::string& cms, const char16_t* uri = u"user") {
    Zeplibhelper400::ServerSpec::Ptr spec = Spec(cms, u"");
    return m_manager->sessions().get(Zeplibhelper400::IManagedService::NO_ID, u"InfoStore", spec, uri, u"",
                                     m_factory);
  }
  ZepTest::ControllerServiceMgr& manager() { return *m_manager; }

  // Drops what the controller knows of the stores and reads the CMS's table
  // again, as the cache would once its entries aged; service gives the
  // cluster the entries are filed under.
  void Refresh(const Zeplibhelper400::ManagedService& service) {
    for (int i = 0; i < StoreServers::kCount; ++i)
      m_manager->clearServerInfo(SpecLike(service, ZepTest::Wide(StoreServers::Name(i))));
    m_manager->validateServer(SpecLike(service, u""), u"user");
  }

 private:
  static Zeplibhelper400::ServerSpec::Ptr Spec(const std::string& cms, const char16_t* name) {
    return Zeplibhelper400::ServerSpec::Ptr(
        new Zeplibhelper400::ServerSpec(name, u"APSClassFactory", ZepTest::Wide(cms), true));
  }
  static Zeplibhelper400::ServerSpec::Ptr SpecLike(const Zeplibhelper400::ManagedService& service,
                                                   const Dunlib400::SWCharString& name) {
    Zeplibhelper400::ServerSpec::Ptr spec(new Zeplibhelper400::ServerSpec(*service.getSvr()));
    spec->setName(name);
    return spec;
  }

  StoreHelperFactory m_factory;
  Dunlib400::CSmartRefCountPtr<ZepTest::ControllerServiceMgr> m_manager;
  ZepTest::ScopedServiceMgr m_installed;
};

// The server that answered a store's query (the property bag of its one object).
inline std::string AnsweredBy(const ZEP_ZEPi_InfoWireObjects3& objects) {
  return objects.length() == 1 ? std::string(objects[0].propBag.in()) : std::string();
}

}  // namespace proxytest

#endif
