// The configurable server factory over hand-built messages: a server with
// one parameter, the default hook, readers on the factory and killServer.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include <zeplibhelper/siconfigactualreader.h>
#include <zeplibhelper/siconfigreader.h>
#include <zeplibhelper/sicrparam.h>

#include "../servermodel/modelmessages.h"
#include "support/rowsfactory.h"
#include "support/testorb.h"

namespace {

using namespace modeltest;
using Zeplibhelper400::YORVSimpleFactory2;

CORBA::ORB_ptr Orb() { return ZepTest::SharedOrbWithBoa(); }

// Extra arguments follow the fixed ones, so a test can add a hosting server and its command line.
// The caller owns the returned pointer; most tests put it straight into a unique_ptr.
template <class Factory, class... Extra>
Factory* NewFactory(Extra&&... extra) {
  return new Factory(Orb(), u"zep.Test", u"TestKind", u"", u"zep", u"127.0.0.1", u"", u"", u"", u"", false,
                     std::forward<Extra>(extra)...);
}

// Adds nothing but the inherited constructors, so messages reach the base class's own default
// hook.
class PlainFactory : public YORVSimpleFactory2 {
 public:
  using YORVSimpleFactory2::YORVSimpleFactory2;
};

// Builds a message that sets Rows on container 201. A full message carries all parts, with hosted
// service 101 and the container under kConfiguredContainers; an update carries no part flags and
// only the changed edge under kUpdateContainers. The version goes on both the server and the
// container edge.
BagPtr RowsMessage(int32_t version, int32_t rows, bool update) {
  BagPtr edges = MakeList({Edge(201, version, ConfigWith(u"Rows", rows))});
  BagPtr server = update ? Server({version, {}, {{ids::kUpdateContainers, edges}}})
                         : Server({version, false, {{ids::kHostedServices, MakeList({Edge(101, 1)})}, {ids::kConfiguredContainers, edges}}});
  return Message(update ? 0u : unsigned{kAllParts}, server);
}

// Reads only the first container edge of the response, which is enough because RowsMessage sends
// just one.
std::string ActualOf(const ConstBagPtr& response) {
  ConstBagPtr edges = Nested(response, ids::kUpdateContainers);
  return Describe(Nested(Nested(edges, Element(1)), ids::kConfigActual));
}

// One factory lives through the whole sequence, so each step depends on the state left by the one
// before: rows 20 from the full message, 30 from the update, then a refused 5000.
TEST(YORVSimpleFactory2, OneParameterThroughMessages) {
  std::unique_ptr<ZepTest::RowsFactory> factory(NewFactory<ZepTest::RowsFactory>());
  // A new factory stays disabled until a full message has been applied.
  EXPECT_TRUE(factory->isDisabled());
  ConstBagPtr response = factory->triggerStateChangeNotifications(RowsMessage(1, 20, false).get());
  EXPECT_FALSE(factory->isDisabled());
  EXPECT_EQ(factory->rows(), 20);
  EXPECT_EQ(Long(response, ids::kConfigError), 0);
  EXPECT_EQ(configtest::layout::ReadBool(*response, ids::kDisabled), false);
  const std::string applied20 = ActualOf(response);
  EXPECT_NE(applied20.find("SI_VALUE=20"), std::string::npos) << applied20;

  response = factory->triggerStateChangeNotifications(RowsMessage(2, 30, true).get());
  EXPECT_EQ(factory->rows(), 30);
  EXPECT_NE(ActualOf(response).find("SI_VALUE=30"), std::string::npos) << ActualOf(response);
  EXPECT_EQ(Long(response, ids::kObjVersion), 2);

  // The refused value leaves 30 in force. The response reports both: 30 as the value, and 5000 as
  // the bad value with error 7.
  response = factory->triggerStateChangeNotifications(RowsMessage(3, 5000, true).get());
  EXPECT_EQ(factory->rows(), 30);
  const std::string refused = ActualOf(response);
  EXPECT_NE(refused.find("SI_VALUE=30"), std::string::npos) << refused;
  EXPECT_NE(refused.find("SI_BAD_VALUE=5000"), std::string::npos) << refused;
  EXPECT_NE(refused.find("SI_ERROR_ID=7"), std::string::npos) << refused;

  // Publishing sends nothing by itself here; the error and the disabled state show up in the
  // response to the next message.
  EXPECT_TRUE(factory->publishServerDisabledWithError(42));
  EXPECT_TRUE(factory->isDisabled());
  // Repeats version 3 without any edges. An equal version is still answered, and with no container
  // touched the response has no kUpdateContainers, whereas the lower version 2 below gets no
  // response at all.
  response = factory->triggerStateChangeNotifications(Message(0, Server({3, {}, {}})).get());
  EXPECT_EQ(Long(response, ids::kConfigError), 42);
  EXPECT_EQ(configtest::layout::ReadBool(*response, ids::kDisabled), true);
  EXPECT_FALSE(Nested(response, ids::kUpdateContainers));
  EXPECT_FALSE(factory->triggerStateChangeNotifications(RowsMessage(2, 1, true).get()));  // stale
}

// The default hook handles no parameters. A container without any leaves the server enabled with
// error 0, while a single Rows parameter is enough to disable it with error 1.
TEST(YORVSimpleFactory2, DefaultHookPublishesAServerWithoutParameters) {
  struct Case {
    const char* name;
    BagPtr containerEdge;
    int32_t configError;
    bool disabled;
  };
  const Case cases[] = {
      {"no parameters", Edge(201, 1), 0, false},
      {"a parameter the server does not handle", Edge(201, 1, ConfigWith(u"Rows", 3)), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PlainFactory> factory(NewFactory<PlainFactory>());
    Dunlib400::SLogCapture capture;
    BagPtr server = Server({1, false, {{ids::kHostedServices, MakeList({Edge(101, 1)})}, {ids::kConfiguredContainers, MakeList({c.containerEdge})}}});
    ConstBagPtr response = factory->triggerStateChangeNotifications(Message(kAllParts, server).get());
    EXPECT_EQ(Long(response, ids::kConfigError), c.configError);
    EXPECT_EQ(configtest::layout::ReadBool(*response, ids::kDisabled), c.disabled);
    EXPECT_EQ(factory->isDisabled(), c.disabled);
  }
}

// Edges to services the model does not hold: the first is reported by its
// id, the others are counted in one report, in one walk of the edges.
TEST(YORVSimpleFactory2, DefaultHookReportsTheFirstUnknownServiceAndCountsTheRest) {
  struct Case {
    const char* name;
    BagPtr lastEdge;  // after 101 and the 500 unknown ones
    int32_t configError;
    size_t hookRuns;  // the token hook runs it again for an invalid configuration
  };
  const Case cases[] = {
      {"no parameters", Edge(102, 1), 0, 1},
      {"a parameter of a known service after them", Edge(102, 1, ConfigWith(u"Rows", 3)), 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BagPtr> edges{Edge(101, 1)};
    // Adds 500 unknown ids, 1000 to 1499. The report names 1000 and counts the other 499.
    for (int32_t id = 1000; id < 1500; ++id) edges.push_back(Edge(id, 1));
    // Placed last so that its parameter is found only if the walk carries on past the unknown
    // edges.
    edges.push_back(c.lastEdge);
    std::unique_ptr<PlainFactory> factory(NewFactory<PlainFactory>());
    Dunlib400::SLogCapture capture;
    BagPtr server = Server({1, false, {{ids::kHostedServices, MakeList(edges)}, {ids::kConfiguredContainers, MakeList({Edge(201, 1)})}}});
    ConstBagPtr response = factory->triggerStateChangeNotifications(Message(kAllParts, server).get());
    EXPECT_EQ(Long(response, ids::kConfigError), c.configError);
    std::vector<std::string> unknown;
    size_t overrides = 0;
    for (const std::string& report : Reports(capture)) {
      if (report.find("Couldn't find name") != std::string::npos) unknown.push_back(report);
      // Adds 1 for a matching report and 0 otherwise.
      overrides += report.find("MUST override") != std::string::npos;
    }
    std::vector<std::string> expected;
    // Each hook run writes the same pair of lines, so the invalid configuration, with two runs,
    // yields four lines in this order.
    for (size_t run = 0; run < c.hookRuns; ++run) {
      expected.push_back("Couldn't find name for service or container object id 1000");
      expected.push_back("Couldn't find name for service or container object id 1000 (and 499 more)");
    }
    EXPECT_EQ(unknown, expected);
    // The demand to override the hook appears once per run, and only when there is a parameter
    // nobody handles.
    EXPECT_EQ(overrides, c.configError == 0 ? 0 : c.hookRuns);
  }
}

TEST(YORVSimpleFactory2, ReadersOnTheFactory) {
  std::unique_ptr<ZepTest::RowsFactory> factory(NewFactory<ZepTest::RowsFactory>());
  Dunlib400::SLogCapture capture;
  // Taken before any message, this reader has no containers but already counts as stale. It
  // remains usable afterwards as the way to a reader with the current configuration.
  auto early = factory->getConfigReader();
  std::vector<int32_t> ids;
  early->getContainerIds(ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(early->isConfigStale());
  factory->triggerStateChangeNotifications(RowsMessage(1, 20, false).get());
  auto fresh = early->getUpdatedConfigInfo();
  ASSERT_TRUE(fresh);
  Dunlib400::SIArray<SWCharString> names;
  fresh->getContainerNames(names);
  EXPECT_EQ(names, (Dunlib400::SIArray<SWCharString>{u"container"}));
  auto actual = factory->getConfigActualReader()->getUpdatedConfigActualInfo();
  ASSERT_TRUE(actual);
  EXPECT_TRUE(actual->getContainerParams(SWCharString(u"container")));

  // Built from two null bags and so tied to no factory, this reader is never stale and has no
  // update to offer.
  auto detached = Dunlib400::MakeRefCounted<Zeplibhelper400::SIConfigReader>(ConstBagPtr(), ConstBagPtr());
  EXPECT_FALSE(detached->isConfigStale());
  EXPECT_FALSE(detached->getUpdatedConfigInfo());
}

// Runs messages, readers and a publisher against one factory at the same time. Update n sets Rows
// to n, so after the last one the factory must hold 100.
TEST(YORVSimpleFactory2, MessagesWhileOtherThreadsReadAndPublish) {
  constexpr int kMessages = 100;
  std::unique_ptr<ZepTest::RowsFactory> factory(NewFactory<ZepTest::RowsFactory>());
  // Must come before the threads start: without a first configuration the readers would find no
  // container and count failures.
  factory->triggerStateChangeNotifications(RowsMessage(1, 1, false).get());
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread messages([&] {
    for (int n = 2; n <= kMessages; ++n) factory->triggerStateChangeNotifications(RowsMessage(n, n, true).get());
    // Set after the last message, this ends the other two loops.
    done = true;
  });
  std::thread readers([&] {
    while (!done) {
      auto set = factory->getConfigReader()->getContainerParams(SWCharString(u"container"));
      auto rows = set ? set->getParam(u"Rows") : nullptr;
      // Stays 0 if no value is read, and since each message sets at least 1, the check for a value
      // below 1 catches that too.
      int32_t value = 0;
      if (!rows || !rows->getLong() || !rows->getLong()->getValue(value) || value < 1) ++bad;
      if (!factory->getConfigActualReader()->getContainerParams(SWCharString(u"container"))) ++bad;
      if (!factory->getContainerEdge(201)) ++bad;
    }
  });
  std::thread publisher([&] {
    while (!done) factory->publishServerEnabledStatus(true);
  });
  // The threads hold references to locals, so all of them must end before the results are read and
  // the factory is destroyed.
  for (std::thread* t : {&messages, &readers, &publisher}) t->join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(factory->rows(), kMessages);
}

class StoppingServer : public Dunlib400::SIServer {
 public:
  explicit StoppingServer(bool throws) : m_throws(throws) {}
  int stops = 0;
  void stop() override {
    // Counted before the throw, so a failing stop is recorded as well.
    ++stops;
    if (m_throws) throw std::runtime_error("stop");
  }

 private:
  bool m_throws;
};

// With a hosting server, killServer calls its stop once and returns. With no server, or one whose
// stop throws, it ends the process with exit code 255 instead.
TEST(YORVSimpleFactory2, KillServerByTheServer) {
  auto server = Dunlib400::MakeRefCounted<StoppingServer>(false);
  std::unique_ptr<PlainFactory> factory(NewFactory<PlainFactory>(server, Dunlib400::CParamLineArgs()));
  factory->killServer(YORVSimpleFactory2::KILL_BY_SERVER);
  EXPECT_EQ(server->stops, 1);

  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The statement runs in a child process, so the exit does not end the test run, and the factory
  // that is never deleted goes away with the child.
  EXPECT_EXIT(NewFactory<PlainFactory>()->killServer(YORVSimpleFactory2::KILL_BY_SERVER), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(NewFactory<PlainFactory>(Dunlib400::MakeRefCounted<StoppingServer>(true), Dunlib400::CParamLineArgs())
                  ->killServer(YORVSimpleFactory2::KILL_BY_SERVER),
              ::testing::ExitedWithCode(255), "");
}

}  // namespace
