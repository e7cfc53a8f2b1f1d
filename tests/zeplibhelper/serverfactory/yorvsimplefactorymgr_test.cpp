// The factory manager and the factory lookups over real processes: two
// factory peers of one kind in omniNames and at host ports, the manager in
// this process; a stand-in CMS and a listener of this process for replies
// of the discovery exchange.

#include <dunlib/registry.h>
#include <dunlib/siservercontroller.h>
#include <testsupport/environment.h>
#include <zeplibhelper/parseior.h>
#include <zeplibhelper/yorvportlistener.h>
#include <zeplibhelper/yorvsimplefactorymgr.h>

#include <condition_variable>
#include <thread>

#include "factorytest.h"
#include "support/freeport.h"
#include "support/standincms.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::FactoryPeer;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::chrono::seconds kEventBound{15};  // well below the 60 s interval: a refresh ran

// Records each change; vetoes as told; may call back into its manager.
class RecordingListener : public YORVSimpleFactoryMgrListener {
 public:
  // Runs in the manager's call. The event is recorded before the veto is worked out, so a vetoed
  // change can still be awaited. Names are lowered and prefixed: m.One in context MgrTests going
  // down becomes "down mgrtests.m.one". Returning false is the veto.
  bool serverChanged(const SWCharString& name, ImplServ_YORVFactory_ptr, bool down) override {
    std::unique_lock<std::mutex> held(mutex_);
    events_.push_back((down ? "down " : "up ") + Narrow(name));
    changed_.notify_all();
    // The callback parks here until Stopping() is called, or for 5 s at most. wait_for gives up
    // mutex_ while it waits, which is what lets the test's thread get into AwaitInListener() and
    // Stopping().
    if (down && refreshOnDown) {
      inListener_ = true;
      changed_.notify_all();
      changed_.wait_for(held, std::chrono::seconds(5), [&] { return stopping_; });
      // The manager is called without mutex_ held. The mutex is not recursive, so a callback on
      // this thread during RefreshServers() would deadlock on it.
      held.unlock();
      refreshOnDown->RefreshServers();
      held.lock();
    }
    return down ? !vetoDown : !vetoUp;
  }
  // Looks through the whole history, so an event that came before the call counts at once. For the
  // same reason it cannot tell a second event of one name from the first.
  bool Await(const std::string& event) {
    std::unique_lock<std::mutex> held(mutex_);
    return changed_.wait_for(held, kEventBound, [&] { return Has(event); });
  }
  bool AwaitInListener() {
    std::unique_lock<std::mutex> held(mutex_);
    return changed_.wait_for(held, kEventBound, [&] { return inListener_; });
  }
  // The flag is set under the mutex so that a listener about to wait cannot miss it between its
  // test and its sleep.
  void Stopping() {
    std::lock_guard<std::mutex> held(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // The vetoes are atomic because a test switches them while the manager may be calling back; the
  // callback reads them after its other work.
  std::atomic<bool> vetoUp{false};
  std::atomic<bool> vetoDown{false};
  // Not owned and not guarded: set it before Start(), and keep the manager alive as long as
  // callbacks can come.
  YORVSimpleFactoryMgr* refreshOnDown = nullptr;

 private:
  static std::string Narrow(const SWCharString& text) {
    std::string narrow;
    text.toLower().copyTo(narrow);
    return narrow;
  }
  // Needs mutex_ held by the caller; Await() calls it as the predicate of its wait, where the lock
  // is held.
  bool Has(const std::string& event) const {
    for (const std::string& e : events_)
      if (e == event) return true;
    return false;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  bool inListener_ = false;
  bool stopping_ = false;
};

class YORVSimpleFactoryMgrTest : public ZepTest::FactorySuite {
 protected:
  // The base goes first because scratch_ comes from it. The registry directory is set before the
  // options are written, so that they land in the scratch directory. The long interval keeps the
  // periodic pass out of the tests' waits, and the small timeout lets a suspended peer be given up
  // before Await() does.
  static void SetUpTestSuite() {
    FactorySuite::SetUpTestSuite();
    ZepTest::SetEnvironmentVariable("ZEP_REGISTRY_DIR", (scratch_->path() / "registry").string());
    OptionsRegistry().WriteValue(u"PingServerTimeout", u"2");
    OptionsRegistry().WriteValue(u"PingServerInterval", u"60");
  }
  // Every test gets two new peers; index i ties together name, port, process and IOR. An empty IOR
  // means the peer did not start, and a fatal failure here keeps the test body from running.
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      ports_[i] = ZepTest::FreeLoopbackPort();
      peers_[i] = std::make_unique<FactoryPeer>(std::vector<std::string>{
          kNames[i], "MgrKind", address(), "mgrtests", "127.0.0.1", "", std::to_string(ports_[i])});
      iors_[i] = peers_[i]->AwaitStarted();
      ASSERT_FALSE(iors_[i].empty());
    }
  }
  void TearDown() override {
    for (auto& peer : peers_) peer->Kill();
  }
  // The kind is the one the peers are started with. An empty nameServer makes a manager that knows
  // servers only through SetMachPorts().
  std::unique_ptr<YORVSimpleFactoryMgr> Manager(const std::string& nameServer) {
    return std::make_unique<YORVSimpleFactoryMgr>(orb_, u"MgrKind", Wide(nameServer), u"MgrTests", u"test-mgr");
  }
  static constexpr const char* kNames[2] = {"m.One", "m.Two"};
  uint16_t ports_[2] = {};
  std::unique_ptr<FactoryPeer> peers_[2];
  std::string iors_[2];
};

TEST_F(YORVSimpleFactoryMgrTest, NameServiceIndexAndVetoes) {
  auto listener = MakeRefCounted<RecordingListener>();
  std::unique_ptr<YORVSimpleFactoryMgr> mgr = Manager(address());
  // The counts below are read with no wait in between, so Start() must have done its first search
  // by the time it returns. The two lookups differ in case on purpose: the index ignores it.
  mgr->Start(listener);
  EXPECT_EQ(mgr->GetNumKnownServers(), 2u);
  EXPECT_TRUE(mgr->Index().Lookup(u"MGRTESTS.M.ONE"));
  EXPECT_TRUE(mgr->Index().Lookup(u"mgrtests.m.two"));
  EXPECT_TRUE(listener->Await("up mgrtests.m.one"));

  // A veto keeps a dead factory in the index.
  listener->vetoDown = true;
  peers_[0]->Kill();
  mgr->RefreshServers();
  ASSERT_TRUE(listener->Await("down mgrtests.m.one"));
  EXPECT_TRUE(mgr->Index().Lookup(u"mgrtests.m.one"));
  listener->vetoDown = false;
  // Await() would be satisfied by the "down" event already recorded, so this step uses the direct
  // ping and looks at the index right after it. Without the veto the dead factory now goes, and
  // the live one stays.
  mgr->SendPingToAllServers(true);
  EXPECT_FALSE(mgr->Index().Lookup(u"mgrtests.m.one"));
  EXPECT_TRUE(mgr->Index().Lookup(u"mgrtests.m.two"));

  // A hung server: its port still accepts, _non_existent times out.
  peers_[1]->Suspend();
  mgr->RefreshServers();
  EXPECT_TRUE(listener->Await("down mgrtests.m.two"));
  EXPECT_EQ(mgr->GetNumKnownServers(), 0u);
  mgr->Stop();
}

TEST_F(YORVSimpleFactoryMgrTest, UpVetoAndHostTable) {
  auto vetoing = MakeRefCounted<RecordingListener>();
  // Set before Start(), so that the first search already meets the veto: the "up" event is
  // recorded, but nothing enters the index.
  vetoing->vetoUp = true;
  std::unique_ptr<YORVSimpleFactoryMgr> vetoed = Manager(address());
  vetoed->Start(vetoing);
  EXPECT_TRUE(vetoing->Await("up mgrtests.m.two"));
  EXPECT_EQ(vetoed->GetNumKnownServers(), 0u);
  vetoed->Stop();

  // No name service: the host table only, names from the discovery replies.
  std::unique_ptr<YORVSimpleFactoryMgr> byPort = Manager("");
  // No peer is behind the third port, so a count of 2 also shows that a silent port adds no entry.
  // Names carry no context here: "m.one", not "mgrtests.m.one".
  byPort->SetMachPorts(u"127.0.0.1", {ports_[0], ports_[1], ZepTest::FreeLoopbackPort()});
  byPort->Start(nullptr);
  EXPECT_TRUE(byPort->Index().Lookup(u"M.ONE"));
  EXPECT_TRUE(byPort->Index().Lookup(u"m.two"));
  EXPECT_EQ(byPort->GetNumKnownServers(), 2u);
  EXPECT_FALSE(byPort->SendPingToNewServers(true));  // no name service to search
  byPort->Stop();
}

// The peer's ORB publishes a closed port first and its own endpoint second:
// the parallel ping tries every address of a reference.
TEST_F(YORVSimpleFactoryMgrTest, AFactoryWhoseFirstAddressIsDeadIsFoundUp) {
  // Kept in scope to the end of the test, since the pings below go on trying this port.
  const ZepTest::RefusingLoopbackPort refusing;
  const uint16_t dead = refusing.port();
  // Set only while the third peer is started: a child process takes its environment at its start,
  // and the two peers of SetUp() are already running.
  ZepTest::SetEnvironmentVariable("ORBendPointPublish", "giop:tcp:127.0.0.1:" + std::to_string(dead) + ",addr");
  FactoryPeer third({"m.Three", "MgrKind", address(), "mgrtests", "127.0.0.1", "", "0"});
  ZepTest::UnsetEnvironmentVariable("ORBendPointPublish");
  const std::string ior = third.AwaitStarted();
  ASSERT_FALSE(ior.empty());
  // Checks the premise: the IOR must hold at least two addresses with the dead one in front, or
  // finding the factory would prove nothing about the later addresses.
  std::list<CSISocket::Address> addresses;
  ParseIOR(ior.c_str(), addresses);
  ASSERT_GE(addresses.size(), 2u);
  EXPECT_EQ(addresses.front().port, dead);

  std::unique_ptr<YORVSimpleFactoryMgr> mgr = Manager(address());
  mgr->Start(nullptr);
  EXPECT_TRUE(mgr->Index().Lookup(u"mgrtests.m.three"));
  EXPECT_EQ(mgr->GetNumKnownServers(), 3u);
  mgr->SendPingToAllServers(false);  // the check pass pings the same way
  EXPECT_TRUE(mgr->Index().Lookup(u"mgrtests.m.three"));
  mgr->Stop();
  // The third peer is not in peers_, so TearDown() does not end it; the test does, and wants exit
  // code 0.
  EXPECT_EQ(third.Finish(), 0);
}

TEST_F(YORVSimpleFactoryMgrTest, StopEndsAWaitAlsoWhileTheListenerRefreshes) {
  auto listener = MakeRefCounted<RecordingListener>();
  std::unique_ptr<YORVSimpleFactoryMgr> mgr = Manager(address());
  listener->refreshOnDown = mgr.get();
  mgr->Start(listener);
  ASSERT_EQ(mgr->GetNumKnownServers(), 2u);
  peers_[0]->Kill();
  mgr->RefreshServers();
  ASSERT_TRUE(listener->AwaitInListener());
  const Clock::time_point begin = Clock::now();
  // Must come before Stop(): it wakes the parked callback, which then calls RefreshServers() while
  // the manager is stopping. Otherwise the callback would sit out its own 5 s and use up the bound
  // checked below.
  listener->Stopping();
  mgr->Stop();
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));

  // Stopped in a wait.
  std::unique_ptr<YORVSimpleFactoryMgr> waiting = Manager(address());
  // With nothing to do, this manager would wait for the 60 s interval, so ending in under 5 s
  // shows that Stop() interrupts the wait.
  waiting->Start(nullptr);
  const Clock::time_point stop = Clock::now();
  waiting->Stop();
  EXPECT_LT(Clock::now() - stop, std::chrono::seconds(5));
}

TEST_F(YORVSimpleFactoryMgrTest, ResolveNS) {
  NSClientLibrary ns;
  ID_Kind_Struct context;
  ID_Kind_Struct any;
  nskey(context, u"mgrtests", u"");
  // The "%" stands for any id, so both peers match by their kind alone.
  nskey(any, u"%", u"MgrKind");
  Naming_Context_Info* items = nullptr;
  uint32_t count = 0;
  ASSERT_NE(0, ns.FindNSItems(handle(), context, any, &items, &count));
  ASSERT_EQ(count, 2u);
  // Takes a reference of its own, because Release() gives back the list that items[0] belongs to.
  // ResolveNS() is then expected to pick the same first match.
  CORBA::Object_var first = CORBA::Object::_duplicate(items[0].object);
  ns.Release(&items);
  ImplServ_YORVFactory_var found;
  ASSERT_TRUE(YORVSimpleFactoryMgr::ResolveNS(handle(), context, any, found));
  EXPECT_TRUE(found->_is_equivalent(first));

  peers_[0]->Kill();
  EXPECT_FALSE(Bound(u"m.One", u"MgrKind", u"mgrtests"));  // still bound, no longer valid
  EXPECT_TRUE(Bound(u"m.Two", u"MgrKind", u"mgrtests"));
}

TEST_F(YORVSimpleFactoryMgrTest, ResolveSocket) {
  ZepTest::StandInCms cms(R"({"cluster": "c", "servers": []})", {"--long-factory-name", "1500", "--padded-ior", "3000"});
  ASSERT_EQ("", cms.error());
  ImplServ_YORVFactory_var found;
  SWCharString name;
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int result = -1;
  ASSERT_TRUE(YORVSimpleFactoryMgr::ResolveSocket({u"127.0.0.1", cms.port()}, u"aps", orb_, found, name, &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(name.length(), 1500u);
  EXPECT_FALSE(CORBA::is_nil(found));

  // A dotted name that does not resolve is tried again short.
  ImplServ_YORVFactory_var again;
  // "localhost.invalid" cannot resolve, as .invalid is a reserved domain; cut at the dot it
  // becomes "localhost", where the peer answers. The next call reaches the same port but asks for
  // another kind and gets nothing.
  EXPECT_TRUE(YORVSimpleFactoryMgr::ResolveSocket({u"localhost.invalid", ports_[1]}, u"MgrKind", orb_, again));
  EXPECT_FALSE(YORVSimpleFactoryMgr::ResolveSocket({u"127.0.0.1", ports_[1]}, u"OtherKind", orb_, again));

  // A reply that is no IOR.
  const uint16_t port = ZepTest::FreeLoopbackPort();
  JTCHandleT<YORVPortListener> listener(
      new YORVPortListener(u"n", u"MgrKind", u"XOR:0000", u"127.0.0.1", CSISocket::FAMILY_IPV4, port));
  ASSERT_TRUE(listener->setUp());
  listener->start();
  ImplServ_YORVFactory_var none;
  result = -1;
  EXPECT_FALSE(YORVSimpleFactoryMgr::ResolveSocket({u"127.0.0.1", port}, u"MgrKind", orb_, none, name, &result));
  // The result is 0 here too, although the call returned false: only the return value tells that
  // no usable reference came back.
  EXPECT_EQ(result, 0);
  YORVPortListener::stopListener(listener);
}

}  // namespace
