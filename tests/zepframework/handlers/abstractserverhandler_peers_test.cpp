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

// A server that failed before is asked last: at a new address always, at
// the address it failed at only while no row of the build is valid (beside
// a valid row it stays failed without a call).
TEST_F(AbstractServerHandlerPeers, AFailedServerIsValidAgainOnlyWhenItsFactoryAnswers) {
  DemoServer live;
  DemoServer killed;
  ASSERT_EQ("", live.error());
  ASSERT_EQ("", killed.error());
  killed.Kill();
  const std::string liveIor = live.factoryIor();
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> failed;  // name, the IOR it failed at
    std::map<std::string, int> expected;
  } cases[] = {
      {"only failed rows", {{"back", ""}, {"killed", ""}, {"noior", ""}},
       {{"back", VALID}, {"killed", INVALID_FAILED}, {"noior", INVALID_FAILED}}},
      {"back at a new address beside a valid row", {{"back", ""}}, {{"back", VALID}, {"new", VALID}}},
      {"at its failed address beside a valid row", {{"back", liveIor}}, {{"back", INVALID_FAILED}, {"new", VALID}}},
      {"at its failed address alone", {{"back", liveIor}}, {{"back", VALID}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSmartRefCountPtr<ShortCalls<AbstractServerHandler>> handler(new ShortCalls<AbstractServerHandler>());
    for (const auto& [name, ior] : c.failed) handler->addServer(Failed(name, ior));
    std::vector<RowSpec> rows;
    if (c.expected.count("back")) rows.push_back(RowSpec("back", "pjs", 1, false, liveIor));
    if (c.expected.count("killed")) rows.push_back(RowSpec("killed", "pjs", 1, false, killed.factoryIor()));
    if (c.expected.count("noior")) rows.push_back(RowSpec("noior", "pjs", 1, false));
    if (c.expected.count("new")) rows.push_back(RowSpec("new", "pjs", 1, false, killed.factoryIor()));  // no call
    EXPECT_EQ(c.expected, Build(*handler, rows));
  }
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
