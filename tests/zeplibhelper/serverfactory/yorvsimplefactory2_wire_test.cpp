// killServer(0xFFFF) of the configurable factory over the wire, in an ORB
// upcall of a second process: with a hosting server the call returns and
// the server ends normally; without one the process ends with 255, not an
// abort inside the ORB.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include <implservnames.h>
#include <testsupport/childprocess.h>

#include "support/testorb.h"

namespace {

using ZepTest::ChildProcess;

std::string AwaitLine(ChildProcess& peer, const std::string& part) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::optional<std::string> line = peer.ReadLine(std::chrono::seconds(20));
    if (!line) return {};
    if (line->find(part) != std::string::npos) return *line;
  }
  return {};
}

TEST(YORVSimpleFactory2Wire, KillServerInAnUpcall) {
  static CORBA::ORB_var orb = ZepTest::InitTestOrb();
  const struct {
    const char* mode;
    int status;
  } cases[] = {{"server", 0}, {"noserver", 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ChildProcess peer(std::string(std::getenv("ZEP_TEST_BIN_DIR")) + "/yorvsimplefactory2_peer", {c.mode},
                      ChildProcess::Output::StdoutAndStderr);
    const std::string started = AwaitLine(peer, "started IOR:");
    ASSERT_FALSE(started.empty());
    CORBA::Object_var object = orb->string_to_object(started.substr(started.find("IOR:")).c_str());
    ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
    try {
      factory->killServer(0xFFFF);
    } catch (const CORBA::COMM_FAILURE&) {  // the connection closed as the process ended
    } catch (const CORBA::TRANSIENT&) {
    }
    if (c.status == 0) {
      EXPECT_FALSE(AwaitLine(peer, "stopped").empty());
    }
    EXPECT_EQ(peer.Finish(std::chrono::seconds(20)), c.status);
  }
}

}  // namespace
