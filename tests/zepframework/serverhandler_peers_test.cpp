// The base, service-aware and PJS handlers against demo servers in processes of their own.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <zepframework/abstractnewserverhandler.h>
#include <zepframework/pjsserverhandler.h>

#include "serverhandlerpeers.h"
#include "serverhandlertest.h"
#include "support/demoserver.h"
#include "support/orbfixture.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace serverhandlertest;
using ZepTest::DemoServer;
using ZepTest::Narrow;
using ZepTest::Wide;

namespace {

constexpr int VALID = AbstractServerHandler::VALID;
constexpr int INVALID = AbstractServerHandler::INVALID;
constexpr int INVALID_FAILED = AbstractServerHandler::INVALID_FAILED;

// The CMS and cluster are fixed to the same values that Failed() writes into its bags, so specs
// and bags made here agree on both.
ServerSpec::Ptr Spec(const std::string& name, const std::string& kind, const std::string& service = "") {
  ServerSpec::Ptr spec(new ServerSpec(Wide(name), Wide(kind), u"cms1", u"@c1"));
  spec->setServiceName(Wide(service));
  return spec;
}

// Files the rows through handler and answers the validity of each server.
std::map<std::string, int> Build(AbstractServerHandler& handler, const std::vector<RowSpec>& rows,
                                 const std::string& kind = "pjs") {
  FakeDirectory::Ptr directory(new FakeDirectory());
  directory->rows = rows;
  IDirectory::Ptr asDirectory = directory;
  handler.buildServerInfo(Spec("", kind), u"", asDirectory);
  QBSet::BagSet all;
  handler.getServers()->bags(all);
  std::map<std::string, int> validity;
  // The map is keyed by server name, so two bags with the same name would show up as one entry.
  for (const QBSet::BagPtr& bag : all) validity[Text(*bag, SI_SERVER)] = Validity(*bag);
  return validity;
}

// The services filed for a server, sorted.
std::vector<std::string> Services(AbstractNewServerHandler& handler, const std::string& server) {
  QBSet::BagSet all;
  handler.getServices()->bags(all);
  std::vector<std::string> names;
  for (const QBSet::BagPtr& bag : all)
    if (Text(*bag, SI_SERVER) == server) names.push_back(Text(*bag, SI_SERVICE));
  // Sorted so that the expectations do not depend on the order in which the set yields its bags.
  std::sort(names.begin(), names.end());
  return names;
}

// A bag as a failed call left it.
QBSet::BagPtr Failed(const std::string& name) {
  QBSet::BagPtr bag = Row(RowSpec(name));
  bag->SetProperty(SI_SERVER, Wide(name));
  bag->SetProperty(SI_APS_NAME, SWCharString(u"cms1"));
  bag->SetProperty(serverbags::SI_CLUSTER_NAME, SWCharString(u"@c1"));
  // This state, left over from an earlier build, is what makes the next build call the server's
  // factory before it counts as valid again.
  bag->SetProperty(AbstractServerHandler::SERVER_VALID, static_cast<int32_t>(INVALID_FAILED));
  return bag;
}

class HandlerPeers : public ::testing::Test {
 protected:
  // Declared before installed, which takes it in its initialiser; members are destroyed in
  // reverse, so the installation ends while the manager is still held.
  Dunlib400::CSmartRefCountPtr<SessionsServiceMgr> manager = MakeRefCounted<SessionsServiceMgr>(ZepTest::TestOrb());
  ZepTest::ScopedServiceMgr installed{manager};
};

using AliveBase = HandlerPeers;

TEST_F(AliveBase, AFailedServerIsValidAgainOnlyWhenItsFactoryAnswers) {
  DemoServer live;
  DemoServer killed;
  ASSERT_EQ("", live.error());
  ASSERT_EQ("", killed.error());
  // The server started, so its IOR is well formed, but nothing answers behind it any more.
  killed.Kill();
  CSmartRefCountPtr<ShortCalls<AbstractServerHandler>> handler(new ShortCalls<AbstractServerHandler>());
  // The failed bags have to be filed before the build, which decides from the earlier state
  // whether a row needs a call. "noior" has failed too but gives no factory to ask, so it stays
  // failed. "new" carries the dead server's IOR and still comes out valid, which shows that it was
  // not called.
  for (const char* name : {"back", "killed", "noior"}) handler->addServer(Failed(name));
  const std::map<std::string, int> validity =
      Build(*handler, {RowSpec("back", "pjs", 1, false, live.factoryIor()),
                       RowSpec("killed", "pjs", 1, false, killed.factoryIor()),
                       RowSpec("noior", "pjs", 1, false),
                       RowSpec("new", "pjs", 1, false, killed.factoryIor())});  // not failed before: no call
  EXPECT_EQ((std::map<std::string, int>{{"back", VALID}, {"killed", INVALID_FAILED}, {"noior", INVALID_FAILED},
                                        {"new", VALID}}),
            validity);
}

TEST_F(AliveBase, AStoppedServerEndsTheBuildWithinTheTimeOut) {
  DemoServer stopped;
  ASSERT_EQ("", stopped.error());
  // A call that opens a connection is bounded by the ORB's connect time-out
  // instead; the server was called before it failed, so the connection is open.
  CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(stopped.factoryIor().c_str());
  EXPECT_FALSE(object->_non_existent());
  // A paused process keeps its connection open but does not answer, so the call has to run into
  // its time-out. A killed one would fail at once and not test the limit.
  stopped.Pause();
  CSmartRefCountPtr<ShortCalls<AbstractServerHandler>> handler(new ShortCalls<AbstractServerHandler>());
  handler->addServer(Failed("hung"));
  const auto start = std::chrono::steady_clock::now();
  const std::map<std::string, int> validity = Build(*handler, {RowSpec("hung", "pjs", 1, false, stopped.factoryIor())});
  const auto took = std::chrono::steady_clock::now() - start;
  stopped.Resume();
  EXPECT_EQ(INVALID_FAILED, validity.at("hung"));
  // The bound leaves room for more than one time-out on a slow machine, while a call without a
  // limit would wait for as long as the server is paused.
  EXPECT_LT(took, std::chrono::milliseconds(3 * kShortTimeoutMs));
}

TEST_F(HandlerPeers, ServicesComeFromEachValidServersFactory) {
  DemoServer reports({"--service", "Reports"});
  DemoServer search({"--service", "Search"});
  DemoServer refusing({"--refuse"});
  DemoServer killed;
  for (DemoServer* server : {&reports, &search, &refusing, &killed}) ASSERT_EQ("", server->error());
  killed.Kill();
  CSmartRefCountPtr<ShortCalls<AbstractNewServerHandler>> handler(new ShortCalls<AbstractNewServerHandler>());
  // The two INVALID rows use the killed server's IOR on purpose: a call to it would have made them
  // INVALID_FAILED, as it does for "killed". A row without the disabled property is treated like a
  // disabled one.
  const std::map<std::string, int> validity =
      Build(*handler, {RowSpec("r", "pjs", -1, false, reports.factoryIor()),
                       RowSpec("s", "pjs", -1, false, search.factoryIor()),
                       RowSpec("refusing", "pjs", -1, false, refusing.factoryIor()),
                       RowSpec("killed", "pjs", -1, false, killed.factoryIor()),
                       RowSpec("disabled", "pjs", -1, true, killed.factoryIor()),  // never called
                       RowSpec("nodisabled", "pjs", -1, std::nullopt, killed.factoryIor())});
  EXPECT_EQ((std::map<std::string, int>{{"r", VALID},
                                        {"s", VALID},
                                        {"refusing", VALID},  // connection_failure keeps the validity
                                        {"killed", INVALID_FAILED},
                                        {"disabled", INVALID},
                                        {"nodisabled", INVALID}}),
            validity);
  // The demo servers list InfoStore and Pinger in addition to the services named with --service.
  EXPECT_EQ((std::vector<std::string>{"InfoStore", "Pinger", "Reports"}), Services(*handler, "r"));
  for (const char* none : {"refusing", "killed", "disabled", "nodisabled"})
    EXPECT_EQ(std::vector<std::string>{}, Services(*handler, none)) << none;

  struct Case {
    std::string service;
    std::vector<std::string> servers;
  };
  // The return value says whether a server was found, so "Nope" gives false and an empty set.
  // InfoStore is offered by both servers, and each bag found must be the one of the service asked
  // for and not another service of the same server.
  for (const Case& c : std::vector<Case>{{"Reports", {"r"}}, {"Search", {"s"}}, {"InfoStore", {"r", "s"}}, {"Nope", {}}}) {
    QBSet::BagSet found;
    EXPECT_EQ(!c.servers.empty(), handler->queryServer(Spec("", "pjs", c.service), true, found));
    EXPECT_EQ(c.servers, Servers(found)) << c.service;
    for (const QBSet::BagPtr& bag : found) EXPECT_EQ(c.service, Text(*bag, SI_SERVICE));
  }

  // Each service of the kind has a round robin of its own.
  QBSet::BagSet infoStores;
  QBSet::BagSet pingers;
  handler->queryServer(Spec("", "pjs", "InfoStore"), true, infoStores);
  handler->queryServer(Spec("", "pjs", "Pinger"), true, pingers);
  // Both sets hold the servers r and s, so the picks for one service alternate. InfoStore goes
  // first, other, first again, although two Pinger picks come between its first and second.
  const std::string first = Text(*handler->selectServer(infoStores), SI_SERVER);
  const std::string pingerFirst = Text(*handler->selectServer(pingers), SI_SERVER);
  EXPECT_NE(pingerFirst, Text(*handler->selectServer(pingers), SI_SERVER));
  EXPECT_NE(first, Text(*handler->selectServer(infoStores), SI_SERVER));
  EXPECT_EQ(first, Text(*handler->selectServer(infoStores), SI_SERVER));

  // A rebuild files the services the server lists now, and drops the old ones.
  Build(*handler, {RowSpec("r", "pjs", -1, false, search.factoryIor())});
  EXPECT_EQ((std::vector<std::string>{"InfoStore", "Pinger", "Search"}), Services(*handler, "r"));
}

TEST_F(HandlerPeers, PjsServicesGetTheIorOfTheirOwnFactory) {
  // The PJS handler pairs a service X with one called X_Factory_. B has such a partner and A does
  // not. "B_Factory_" and "_Factory_" are listed as services themselves, to check that a factory
  // has no factory of its own and that an empty service name is not paired with "_Factory_".
  DemoServer first({"--service", "A", "--service", "B", "--service", "B_Factory_", "--service", "_Factory_"});
  DemoServer second({"--service", "C", "--nil-service", "C_Factory_"});
  ASSERT_EQ("", first.error());
  ASSERT_EQ("", second.error());
  CSmartRefCountPtr<ShortCalls<PJSServerHandler>> handler(new ShortCalls<PJSServerHandler>());
  EXPECT_EQ((std::map<std::string, int>{{"one", VALID}, {"two", VALID}}),
            Build(*handler, {RowSpec("one", "pjs", -1, false, first.factoryIor()),
                             RowSpec("two", "pjs", -1, false, second.factoryIor())}));

  // Here ior goes in as well as out: its old text is handed to getServerIOR, so the caller can
  // tell an untouched value from a new one. The answer is false when the server is not found or
  // has no IOR for the service.
  auto iorFor = [&](const std::string& server, const std::string& service, std::string& ior) {
    QBSet::BagSet found;
    handler->queryServer(Spec(server, "pjs"), true, found);
    SWCharString text = Wide(ior);
    const bool got = !found.empty() && handler->getServerIOR(*found.begin(), Spec(server, "pjs", service), text);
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

  // None of these has a factory service of its own, so each gets the IOR of the server's factory.
  for (const char* service : {"A", "B_Factory_", "_Factory_", ""}) {
    ASSERT_TRUE(iorFor("one", service, ior)) << service;
    EXPECT_EQ(first.factoryIor(), ior) << service;
  }
  QBSet::BagSet all;
  handler->getServices()->bags(all);
  // The IOR is kept in the bag of the factory service and not in that of B. "C_Factory_" has none,
  // because its server gave a nil reference for it.
  for (const QBSet::BagPtr& bag : all)
    EXPECT_EQ(Text(*bag, SI_SERVICE) == "B_Factory_", bag->isStringProp(SI_SERVER_IOR) != 0) << Text(*bag, SI_SERVICE);

  ior = "kept";
  EXPECT_FALSE(iorFor("two", "C", ior));  // a nil factory: no IOR, and no fall-back
  EXPECT_EQ("kept", ior);
}

TEST_F(HandlerPeers, PjsPingsCarryTheIdsOfEachServersSessions) {
  DemoServer first;
  DemoServer second;
  DemoServer idle;
  DemoServer refusing({"--refuse"});  // gives no pinger
  for (DemoServer* server : {&first, &second, &idle, &refusing}) ASSERT_EQ("", server->error());
  CSmartRefCountPtr<ShortCalls<PJSServerHandler>> handler(new ShortCalls<PJSServerHandler>());
  Build(*handler, {RowSpec("one", "pjs", -1, false, first.factoryIor()),
                   RowSpec("two", "pjs", -1, false, second.factoryIor()),
                   RowSpec("idle", "pjs", -1, false, idle.factoryIor()),
                   RowSpec("refusing", "pjs", -1, false, refusing.factoryIor())});
  // The sessions are held in another order than the rows above, so the ids must be matched by
  // server name and not by position.
  manager->hold("two", {"t1"});
  manager->hold("one", {"s1", "s2"});
  manager->hold("refusing", {"u1"});
  handler->pingServers();
  // A missing line turns into "(none)", which makes the comparison fail with a readable message
  // instead of reading an empty optional.
  EXPECT_EQ("ping s1,s2", first.NextLine().value_or("(none)"));
  EXPECT_EQ("ping t1", second.NextLine().value_or("(none)"));
  // That no ping was sent can only be seen by waiting a while. "idle" has no sessions to report,
  // while "refusing" has one but gives no pinger to send it through, and that must not keep the
  // other servers from being pinged.
  EXPECT_EQ(std::nullopt, idle.NextLine(std::chrono::milliseconds(300)));
  EXPECT_EQ(std::nullopt, refusing.NextLine(std::chrono::milliseconds(300)));
}

}  // namespace
