// The discovery listener of the demo server, a second process, against
// hostile connections over loopback: a stop through killServer(0xFFFF)
// ends the server promptly while they hold on.

#include <gtest/gtest.h>
#include <implservnames.h>
#include <zeplibhelper/getior.h>
#include <zeplibhelper/yorvsimplefactory.h>

#include <chrono>
#include <string>

#include "support/demoserver.h"
#include "support/hostilediscoveryclients.h"
#include "support/orbfixture.h"

using namespace Zeplibhelper400;
using Clock = std::chrono::steady_clock;
using Hostile = ZepTest::HostileDiscoveryClients;

namespace {

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

uint16_t PortOf(const std::string& hostPort) {
  return static_cast<uint16_t>(std::stoi(hostPort.substr(hostPort.rfind(':') + 1)));
}

}  // namespace

TEST(YORVPortListenerProcess, KillServerEndsTheServerPromptlyWhileHostileClientsHoldOn) {
  for (const Hostile::Kind kind : {Hostile::Kind::Idle, Hostile::Kind::TricklingAfterReply}) {
    SCOPED_TRACE(kind == Hostile::Kind::Idle ? "idle" : "trickling after the reply");
    ZepTest::DemoServer server;
    ASSERT_EQ("", server.error());
    const uint16_t port = PortOf(server.discovery());
    Hostile hostile(port, kind, 20, "APSClassFactory");
    ASSERT_TRUE(hostile.AwaitConnected());
    char ior[4096];
    uint32_t iorLength = sizeof ior;
    const Clock::time_point asked = Clock::now();
    EXPECT_EQ(GetIOR("127.0.0.1", port, "APSClassFactory", ior, &iorLength, nullptr, nullptr), GETIOR_OK);
    EXPECT_LT(Seconds(Clock::now() - asked), 1.0);
    if (kind == Hostile::Kind::TricklingAfterReply) {
      ASSERT_TRUE(hostile.AwaitTrickled());  // they hold their close waits open
    }

    CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(server.factoryIor().c_str());
    ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
    const Clock::time_point killed = Clock::now();
    factory->killServer(YORVSimpleFactory::KILL_BY_SERVER);
    // The server's output ends when it does; its input stays open.
    while (server.NextLine(std::chrono::seconds(10))) {
    }
    EXPECT_LT(Seconds(Clock::now() - killed), 1.5);
    EXPECT_EQ(server.Stop(), 0);
  }
}
