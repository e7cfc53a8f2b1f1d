// The service-aware handler against demo servers in processes of their own.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <zepframework/abstractnewserverhandler.h>

#include "serverhandlerpeers.h"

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

using AbstractNewServerHandlerTest = PeerHandlerTest;

// Builds one cache from servers in different states and then follows it through validity, services
// per server, queries by service, selection and a rebuild. The later steps use what the first
// build filed, so their order matters.
TEST_F(AbstractNewServerHandlerTest, ServicesComeFromEachValidServersFactory) {
  DemoServer reports({"--service", "Reports"});
  DemoServer search({"--service", "Search"});
  DemoServer refusing({"--refuse"});
  DemoServer killed;
  for (DemoServer* server : {&reports, &search, &refusing, &killed}) ASSERT_EQ("", server->error());
  // Killed after its start was checked and before the build, so its IOR is well formed but leads
  // to a process that is gone.
  killed.Kill();
  CSmartRefCountPtr<ShortCalls<AbstractNewServerHandler>> handler(new ShortCalls<AbstractNewServerHandler>());
  // The rows all give -1 for aliveness, which the base handler files as INVALID. Here r and s
  // still become VALID, because the factory's answer decides. A row whose disabled flag is true or
  // absent is INVALID in either handler.
  const std::map<std::string, int> validity =
      Build(*handler,
            {RowSpec("r", "pjs", -1, false, reports.factoryIor()), RowSpec("s", "pjs", -1, false, search.factoryIor()),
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
  // InfoStore and Pinger come with the demo server, and Reports is the one added by its --service
  // option.
  EXPECT_EQ((std::vector<std::string>{"InfoStore", "Pinger", "Reports"}), Services(*handler, "r"));
  // The refusing server is VALID and has no services, so validity alone does not make a server
  // available for a service.
  for (const char* none : {"refusing", "killed", "disabled", "nodisabled"})
    EXPECT_EQ(std::vector<std::string>{}, Services(*handler, none)) << none;

  // InfoStore finds r and s but not the refusing server, which is valid and has no service filed.
  // Nope shows that an unknown service gives false and an empty set.
  struct Case {
    std::string service;
    std::vector<std::string> servers;
  };
  for (const Case& c :
       std::vector<Case>{{"Reports", {"r"}}, {"Search", {"s"}}, {"InfoStore", {"r", "s"}}, {"Nope", {}}}) {
    QBSet::BagSet found;
    EXPECT_EQ(!c.servers.empty(), handler->queryServer(PeerSpec("", "pjs", c.service), true, found));
    EXPECT_EQ(c.servers, Servers(found)) << c.service;
    // A found bag stands for one service on one server, so it has to carry the service that was
    // asked for.
    for (const QBSet::BagPtr& bag : found) EXPECT_EQ(c.service, Text(*bag, SI_SERVICE));
  }

  // Each service of the kind has a round robin of its own.
  QBSet::BagSet infoStores;
  QBSet::BagSet pingers;
  handler->queryServer(PeerSpec("", "pjs", "InfoStore"), true, infoStores);
  handler->queryServer(PeerSpec("", "pjs", "Pinger"), true, pingers);
  // Both sets hold r and s. If the first InfoStore pick is r, its next two are s and r, although
  // two Pinger picks come in between.
  const std::string first = Text(*handler->selectServer(infoStores), SI_SERVER);
  const std::string pingerFirst = Text(*handler->selectServer(pingers), SI_SERVER);
  EXPECT_NE(pingerFirst, Text(*handler->selectServer(pingers), SI_SERVER));
  EXPECT_NE(first, Text(*handler->selectServer(infoStores), SI_SERVER));
  EXPECT_EQ(first, Text(*handler->selectServer(infoStores), SI_SERVER));

  // A rebuild files the services the server lists now, and drops the old ones.
  Build(*handler, {RowSpec("r", "pjs", -1, false, search.factoryIor())});
  // The row r now carries the other server's factory IOR, so Search takes the place of Reports
  // while the two common services stay.
  EXPECT_EQ((std::vector<std::string>{"InfoStore", "Pinger", "Search"}), Services(*handler, "r"));
}

}  // namespace
