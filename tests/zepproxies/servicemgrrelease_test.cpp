// The host's last ServiceMgrFactory::release while a proxied call is parked
// on a store server that answers late: the call keeps the manager until it
// ends, so that its failover (the server is killed under it) runs on a live
// manager, and the manager and its sessions go when the call returns.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <support/orbfixture.h>
#include <zep_i_proxy.h>
#include <zepframework/servicemgrfactory.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "storeservers.h"

namespace {

using proxytest::StoreServers;
using Zeplibhelper400::InfoStoreEx4Proxy;
using Zeplibhelper400::ManagedService;
using Zeplibhelper400::ServiceMgrFactory;
using Zeplibhelper400::ServiceMgrFactoryTesting;
using Zeplibhelper400::ZEPFrameworkException;

// Long enough for the test to release the manager and kill the server.
constexpr CORBA::Long kParkedMs = 1500;
constexpr std::chrono::seconds kBound{20};

class ReleasedManager : public ZepTest::ControllerServiceMgr {
 public:
  using ControllerServiceMgr::ControllerServiceMgr;
  static std::atomic<bool>& Ended() {
    static std::atomic<bool> ended{false};
    return ended;
  }

 protected:
  ~ReleasedManager() override { Ended() = true; }
};

// The server whose ledger line names the object; empty when none came within the bound.
std::string WaitForLedgerLine(const std::string& ledger, const std::string& object) {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(ledger);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(object + " ", 0) == 0) return line.substr(object.size() + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

// A commit of one object that the server holds kParkedMs before it answers;
// the failure's code, or nothing when it was answered.
std::optional<int> ParkedCommit(InfoStoreEx4Proxy& proxy, const wchar_t* object) {
  ZEP_ZEPi_InfoWireObjects3 objects(1);
  objects.length(1);
  objects[0].name = object;
  ZEP_ZEPi_InfoWireObjects3_var committed;
  try {
    proxy.commitEx3(0, kParkedMs, objects, committed.out());
    return std::nullopt;
  } catch (const ZEPFrameworkException& e) {
    return e.errCode();
  }
}

TEST(ServiceMgrRelease, ACallInFlightKeepsTheManagerUntilItEnds) {
  StoreServers servers("servicemgrrelease_test");
  ASSERT_EQ("", servers.error());
  ZepTest::TestOrb();  // the manager takes the test's ORB
  ServiceMgrFactoryTesting::setMaker(
      []() -> Zeplibhelper400::ServiceMgr* { return new ReleasedManager(ZepTest::TestOrb()); });
  ServiceMgrFactory::init();
  ManagedService::Ptr service;
  {
    const auto manager = ServiceMgrFactory::getServiceMgr();
    ASSERT_TRUE(manager);
    auto* released = dynamic_cast<ReleasedManager*>(manager.get());
    ASSERT_NE(released, nullptr);
    Zeplibhelper400::ServerSpec::Ptr spec(
        new Zeplibhelper400::ServerSpec(u"", u"APSClassFactory", ZepTest::Wide(servers.cmsName()), true));
    proxytest::StoreHelperFactory helpers;
    service = released->sessions().get(Zeplibhelper400::IManagedService::NO_ID, u"InfoStore", spec, u"user", u"",
                                       helpers);
  }
  ASSERT_TRUE(service);
  InfoStoreEx4Proxy proxy(service);

  std::future<std::optional<int>> call =
      std::async(std::launch::async, [&] { return ParkedCommit(proxy, L"parked"); });
  const std::string parkedOn = WaitForLedgerLine(servers.ledger(), "parked");
  ASSERT_NE(StoreServers::IndexOf(parkedOn), -1) << "the commit reached no server";
  ServiceMgrFactory::release();  // the host's last
  EXPECT_FALSE(ReleasedManager::Ended()) << "the manager went while a call ran";
  servers.Kill(StoreServers::IndexOf(parkedOn));  // the call fails over on the manager

  ASSERT_EQ(call.wait_for(kBound), std::future_status::ready);
  // The factory no longer hands the manager out, so the failover finds no
  // new service; whatever its end, it ran on a live manager.
  const std::optional<int> failure = call.get();
  if (failure) {
    EXPECT_EQ(*failure, ZEPFrameworkException::RECONNECT_FAILED);
  }
  EXPECT_TRUE(ReleasedManager::Ended()) << "the call kept the manager after its end";

  // The manager's end expired the session: the next call says so.
  EXPECT_EQ(ParkedCommit(proxy, L"after"), std::optional<int>(ZEPFrameworkException::SESSION_EXPIRED));
  ServiceMgrFactoryTesting::setMaker([]() { return new Zeplibhelper400::ServiceMgr; });
}

}  // namespace
