// The rebind thread of a server factory that started while the name
// service could not be reached: it retries while omniNames is absent, then
// silent, and binds once it answers; "already bound" ends the server; a
// stop during its wait returns at once.

#include <testsupport/environment.h>
#include <zeplibhelper/yorvsimplefactory.h>

#include "factorytest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::FactoryPeer;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kKind = "RebindKind";
constexpr const char* kContext = "rebindtests";
constexpr const char* kRetryFailed = "YORVSimpleFactoryNSThread::run: NS_Reconnect failed";
// A retry's reconnect comes every 5000 ms.
constexpr std::chrono::seconds kRetryBound{15};

class YORVSimpleFactoryRebind : public ZepTest::FactorySuite {
 protected:
  void SetUp() override { names().StopHoldingPort(); }
  void TearDown() override {
    names().Kill();
    ASSERT_EQ("", names().Start());
  }
  // A peer registering `name` whose calls to a silent name service end after a second.
  static std::unique_ptr<FactoryPeer> StartPeer(const std::string& name, bool registerFactory = true) {
    ZepTest::SetEnvironmentVariable("ZEP_NS_CALL_TIMEOUT_MS", "1000");
    std::vector<std::string> args{name, kKind, address(), kContext, "127.0.0.1", "", "0"};
    if (!registerFactory) args.push_back("noregister");
    auto peer = std::make_unique<FactoryPeer>(args);
    ZepTest::UnsetEnvironmentVariable("ZEP_NS_CALL_TIMEOUT_MS");
    return peer;
  }
};

TEST_F(YORVSimpleFactoryRebind, RetriesWhileAbsentOrSilentThenBinds) {
  std::unique_ptr<FactoryPeer> peer = StartPeer("t.Patient");
  EXPECT_TRUE(peer->Await("cannot be reached; the server factory keeps trying to register"));
  ASSERT_FALSE(peer->AwaitStarted().empty());
  ASSERT_TRUE(peer->Await(kRetryFailed, kRetryBound));
  ASSERT_TRUE(peer->Await(kRetryFailed, kRetryBound)) << peer->Transcript();  // absent: refused again

  ASSERT_EQ("", names().Start());
  names().Suspend();
  ASSERT_TRUE(peer->Await(kRetryFailed, kRetryBound));  // silent: the call times out
  EXPECT_FALSE(peer->Saw("is registered in the name service", std::chrono::milliseconds(0)));

  names().KillHoldingPort();
  ASSERT_EQ("", names().Start());
  EXPECT_TRUE(peer->Await("The server factory t.Patient is registered in the name service.", kRetryBound));
  EXPECT_TRUE(peer->Saw("nameserver thread exit"));
  EXPECT_TRUE(Bound(u"t.Patient", u"RebindKind", u"rebindtests"));
  EXPECT_EQ(peer->Finish(), 0);
  EXPECT_FALSE(Bound(u"t.Patient", u"RebindKind", u"rebindtests"));
}

TEST_F(YORVSimpleFactoryRebind, AlreadyBoundEndsTheServer) {
  std::unique_ptr<FactoryPeer> peer = StartPeer("t.Contested");
  ASSERT_FALSE(peer->AwaitStarted().empty());
  std::unique_ptr<FactoryPeer> holder = StartPeer("t.Holder", false);
  const std::string holderIor = holder->AwaitStarted();
  ASSERT_FALSE(holderIor.empty());

  // Right after a failed retry, the holder takes the name before the next one.
  ASSERT_TRUE(peer->Await(kRetryFailed, kRetryBound));
  ASSERT_EQ("", names().Start());
  NSClientLibrary ns;
  ID_Kind_Struct context;
  ID_Kind_Struct key;
  nskey(context, u"rebindtests", u"");
  nskey(key, u"t.Contested", u"RebindKind");
  CORBA::Object_var holderRef = orb_->string_to_object(holderIor.c_str());
  ASSERT_NE(0, ns.Register(handle(), context, key, CORBA::Object::_duplicate(holderRef)));

  EXPECT_TRUE(peer->Await("already bound t.Contested", kRetryBound));
  EXPECT_TRUE(peer->Await("server stop"));
  EXPECT_EQ(peer->Finish(), 0);
  ImplServ_YORVFactory_var bound = Resolve(u"t.Contested", u"RebindKind", u"rebindtests");
  ASSERT_FALSE(CORBA::is_nil(bound));  // the holder's binding stays
  EXPECT_TRUE(bound->_is_equivalent(holderRef));
  EXPECT_EQ(holder->Finish(), 0);
}

TEST_F(YORVSimpleFactoryRebind, StopDuringTheWaitReturnsAtOnce) {
  std::unique_ptr<FactoryPeer> peer = StartPeer("t.Waiting");
  ASSERT_FALSE(peer->AwaitStarted().empty());
  ASSERT_TRUE(peer->Await(kRetryFailed, kRetryBound));
  const Clock::time_point begin = Clock::now();
  EXPECT_EQ(peer->Finish(), 0) << peer->Transcript();
  EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(2500)) << peer->Transcript();
}

}  // namespace
