// The PJS handler against demo servers in processes of their own.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <zepframework/pjsserverhandler.h>

#include "serverhandlerpeers.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace serverhandlertest;
using ZepTest::DemoServer;
using ZepTest::Narrow;
using ZepTest::Wide;

namespace {

// Starts demo servers as real processes and drives a PJSServerHandler against them. Build files
// rows that hold the servers' factory IORs; the tests then look services up through queryServer
// and getServerIOR, or send one round of pings. The session ids in a ping come from the fixture's
// service manager, filled by server name.
constexpr int VALID = AbstractServerHandler::VALID;

using PJSServerHandlerTest = PeerHandlerTest;

TEST_F(PJSServerHandlerTest, PjsServicesGetTheIorOfTheirOwnFactory) {
  // B has a partner named B_Factory_ and A has none. _Factory_ is what the suffix makes of an
  // empty service name, so the empty lookup below has a service it could wrongly match.
  DemoServer first({"--service", "A", "--service", "B", "--service", "B_Factory_", "--service", "_Factory_"});
  DemoServer second({"--service", "C", "--nil-service", "C_Factory_"});
  ASSERT_EQ("", first.error());
  ASSERT_EQ("", second.error());
  CSmartRefCountPtr<ShortCalls<PJSServerHandler>> handler(new ShortCalls<PJSServerHandler>());
  // The -1 leaves the alive flag out of both rows, yet both servers must come out VALID.
  EXPECT_EQ((std::map<std::string, int>{{"one", VALID}, {"two", VALID}}),
            Build(*handler, {RowSpec("one", "pjs", -1, false, first.factoryIor()),
                             RowSpec("two", "pjs", -1, false, second.factoryIor())}));

  // The text passed in ior goes to getServerIOR and comes back whatever the result, so a failed
  // lookup shows whether it was overwritten.
  auto iorFor = [&](const std::string& server, const std::string& service, std::string& ior) {
    QBSet::BagSet found;
    handler->queryServer(PeerSpec(server, "pjs"), true, found);
    SWCharString text = Wide(ior);
    const bool got = !found.empty() && handler->getServerIOR(*found.begin(), PeerSpec(server, "pjs", service), text);
    ior = Narrow(text);
    return got;
  };
  std::string ior;
  ASSERT_TRUE(iorFor("one", "B", ior));
  ASSERT_NE(first.factoryIor(), ior);
  CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(ior.c_str());
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  CORBA::WString_var version = factory->versionInfo();
  EXPECT_EQ(u"B_Factory_", SZEPString::FromWire(version.in()).str());  // the factory of B itself

  for (const char* service : {"A", "B_Factory_", "_Factory_", ""}) {
    ASSERT_TRUE(iorFor("one", service, ior)) << service;
    EXPECT_EQ(first.factoryIor(), ior) << service;
  }
  QBSet::BagSet all;
  handler->getServices()->bags(all);
  // The IOR sits in the bag of B_Factory_, not in that of B, the service asked for.
  for (const QBSet::BagPtr& bag : all)
    EXPECT_EQ(Text(*bag, SI_SERVICE) == "B_Factory_", bag->isStringProp(SI_SERVER_IOR) != 0) << Text(*bag, SI_SERVICE);

  ior = "kept";
  EXPECT_FALSE(iorFor("two", "C", ior));  // a nil factory: no IOR, and no fall-back
  EXPECT_EQ("kept", ior);
}

TEST_F(PJSServerHandlerTest, PjsPingsCarryTheIdsOfEachServersSessions) {
  DemoServer first;
  DemoServer second;
  DemoServer idle;
  DemoServer refusing({"--refuse"});  // gives no pinger
  for (DemoServer* server : {&first, &second, &idle, &refusing}) ASSERT_EQ("", server->error());
  CSmartRefCountPtr<ShortCalls<PJSServerHandler>> handler(new ShortCalls<PJSServerHandler>());
  Build(*handler,
        {RowSpec("one", "pjs", -1, false, first.factoryIor()), RowSpec("two", "pjs", -1, false, second.factoryIor()),
         RowSpec("idle", "pjs", -1, false, idle.factoryIor()),
         RowSpec("refusing", "pjs", -1, false, refusing.factoryIor())});
  // Filled in another order than the rows, so ids matched by position instead of name would reach
  // the wrong server.
  manager->hold("two", {"t1"});
  manager->hold("one", {"s1", "s2"});
  manager->hold("refusing", {"u1"});
  handler->pingServers();
  EXPECT_EQ("ping s1,s2", first.NextLine().value_or("(none)"));
  EXPECT_EQ("ping t1", second.NextLine().value_or("(none)"));
  // No line within 300 ms counts as no ping: idle holds no ids, while refusing holds u1 and still
  // gets none.
  EXPECT_EQ(std::nullopt, idle.NextLine(std::chrono::milliseconds(300)));
  EXPECT_EQ(std::nullopt, refusing.NextLine(std::chrono::milliseconds(300)));
}

}  // namespace
