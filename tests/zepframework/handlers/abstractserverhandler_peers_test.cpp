// The base handler's aliveness check against demo servers in processes of their own.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <zepframework/abstractserverhandler.h>

#include "serverhandlerpeers.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace serverhandlertest;
using ZepTest::DemoServer;
using ZepTest::Narrow;
using ZepTest::Wide;

namespace {

constexpr int VALID = AbstractServerHandler::VALID;
constexpr int INVALID_FAILED = AbstractServerHandler::INVALID_FAILED;

using AbstractServerHandlerPeers = PeerHandlerTest;

TEST_F(AbstractServerHandlerPeers, AFailedServerIsValidAgainOnlyWhenItsFactoryAnswers) {
  DemoServer live;
  DemoServer killed;
  ASSERT_EQ("", live.error());
  ASSERT_EQ("", killed.error());
  killed.Kill();
  CSmartRefCountPtr<ShortCalls<AbstractServerHandler>> handler(new ShortCalls<AbstractServerHandler>());
  for (const char* name : {"back", "killed", "noior"}) handler->addServer(Failed(name));
  const std::map<std::string, int> validity =
      Build(*handler, {RowSpec("back", "pjs", 1, false, live.factoryIor()),
                       RowSpec("killed", "pjs", 1, false, killed.factoryIor()), RowSpec("noior", "pjs", 1, false),
                       RowSpec("new", "pjs", 1, false, killed.factoryIor())});  // not failed before: no call
  EXPECT_EQ((std::map<std::string, int>{
                {"back", VALID}, {"killed", INVALID_FAILED}, {"noior", INVALID_FAILED}, {"new", VALID}}),
            validity);
}

TEST_F(AbstractServerHandlerPeers, AStoppedServerEndsTheBuildWithinTheTimeOut) {
  DemoServer stopped;
  ASSERT_EQ("", stopped.error());
  // A call that opens a connection is bounded by the ORB's connect time-out
  // instead; the server was called before it failed, so the connection is open.
  CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(stopped.factoryIor().c_str());
  EXPECT_FALSE(object->_non_existent());
  stopped.Pause();
  CSmartRefCountPtr<ShortCalls<AbstractServerHandler>> handler(new ShortCalls<AbstractServerHandler>());
  handler->addServer(Failed("hung"));
  const auto start = std::chrono::steady_clock::now();
  const std::map<std::string, int> validity = Build(*handler, {RowSpec("hung", "pjs", 1, false, stopped.factoryIor())});
  const auto took = std::chrono::steady_clock::now() - start;
  stopped.Resume();
  EXPECT_EQ(INVALID_FAILED, validity.at("hung"));
  EXPECT_LT(took, std::chrono::milliseconds(3 * kShortTimeoutMs));
}

}  // namespace
