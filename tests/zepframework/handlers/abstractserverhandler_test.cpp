/*
 * Checks the base handler's cache of server bags with hand-made bags and a FakeDirectory, so no
 * server process is needed. Bags enter the cache through addServer or a build from directory rows.
 * Queries then filter them by a ServerSpec, and a selection picks one of the candidates in turn.
 * Ageing, invalidating and clearing change what later queries find. Time is set through TickScope,
 * and an SLogCapture has to exist before the call whose reports it should see.
 */
#include <zepframework/abstractserverhandler.h>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/stime.h>

#include "../frameworktest.h"
#include "serverhandlertest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace serverhandlertest;
using frameworktest::Report;

namespace {

constexpr int VALID = AbstractServerHandler::VALID;
constexpr int INVALID = AbstractServerHandler::INVALID;
constexpr int INVALID_FAILED = AbstractServerHandler::INVALID_FAILED;

// A new handler starts with an empty cache and its own round robin positions, which the tests of
// first picks depend on.
AbstractServerHandler::Ptr NewHandler() { return AbstractServerHandler::Ptr(new AbstractServerHandler()); }

// A bag as the handler files it.
QBSet::BagPtr Filed(const std::string& name, const std::string& kind, const std::string& cms,
                    const std::string& cluster, int valid = VALID, std::optional<int> group = std::nullopt) {
  // Row gives the bag as a directory would answer it. The properties set after it are ones a build
  // adds. Filed itself sets no time stamp, so the ageing test has to add one.
  RowSpec row{name, kind};
  row.group = group;
  QBSet::BagPtr bag = Row(row);
  bag->SetProperty(SI_SERVER, ZepTest::Wide(name));
  bag->SetProperty(SI_APS_NAME, ZepTest::Wide(cms));
  bag->SetProperty(serverbags::SI_CLUSTER_NAME, ZepTest::Wide(cluster));
  bag->SetProperty(AbstractServerHandler::SERVER_VALID, static_cast<int32_t>(valid));
  return bag;
}

// An empty argument leaves that part of the search open: Spec("", "pjs") matches by kind on
// whatever CMS or cluster.
ServerSpec::Ptr Spec(const std::string& name, const std::string& kind, const std::string& cms = "",
                     const std::string& cluster = "") {
  return ServerSpec::Ptr(
      new ServerSpec(ZepTest::Wide(name), ZepTest::Wide(kind), ZepTest::Wide(cms), ZepTest::Wide(cluster)));
}

// Drops the result of queryServer and judges by the set alone. Invalid servers show up only when
// validOnly is false.
std::vector<std::string> Lookup(AbstractServerHandler& handler, const ServerSpec::Ptr& spec, bool validOnly = true) {
  QBSet::BagSet found;
  handler.queryServer(spec, validOnly, found);
  return Servers(found);
}

// Fixes the tick count for a scope. The reset sits in the destructor because a failed ASSERT
// leaves the test early, and the fixed time would otherwise reach the tests that follow.
class TickScope {
 public:
  explicit TickScope(int32_t ms) { STime::SetTickCountForTesting(ms); }
  ~TickScope() { STime::ResetTickCountForTesting(); }
};

// A cache of six servers over two CMSes, two clusters and two groups.
class AbstractServerHandlerLookup : public ::testing::Test {
 protected:
  // The CMS is spelled in several ways on purpose (cms1 and cms1:6400, cms2 and CMS2), so that the
  // lookups go through the CMS comparison and not through plain text equality.
  void SetUp() override {
    handler->addServer(Filed("pjs1", "pjs", "cms1", "@c1", VALID, 1));
    handler->addServer(Filed("pjs2", "pjs", "cms1", "@c1", VALID, 2));
    handler->addServer(Filed("pjs3", "pjs", "cms2", "@c2", INVALID, 1));
    handler->addServer(Filed("fs1", "fileserver", "cms1:6400", "@c1"));
    handler->addServer(Filed("fs2", "fileserver", "CMS2", "@c2", INVALID_FAILED));
    handler->addServer(Filed("job1", "jobserver", "cms2", "@c2"));
  }
  // GoogleTest makes a new fixture object for each test, so a change to the cache in one test is
  // not seen by the next.
  AbstractServerHandler::Ptr handler = NewHandler();
};

TEST_F(AbstractServerHandlerLookup, FindsByNameKindGroupCmsAndCluster) {
  struct Case {
    ServerSpec::Ptr spec;
    bool validOnly;
    std::vector<std::string> expected;
  };
  // In a query a preferred group filters as strictly as a forced one: group 1 gives pjs1 and pjs3
  // without pjs2. The fallback from a preferred group belongs to serversSpec. With
  // GROUP_UNSPECIFIED the group number is ignored, so group 2 still gives pjs1 and pjs2.
  auto grouped = [](int group, int mode) {
    ServerSpec::Ptr spec = Spec("", "pjs");
    spec->setGroup(group);
    spec->setGroupMode(mode);
    return spec;
  };
  // The pairs that differ in validOnly show what it hides: pjs3 is INVALID and fs2 is
  // INVALID_FAILED. For cms2:6400 the bag filed as CMS2 matches, since case is ignored and a
  // missing port counts as 6400. Port 6401 is another CMS.
  const std::vector<Case> cases = {
      {Spec("pjs1", "pjs"), true, {"pjs1"}},
      {Spec("pjs1", ""), true, {"pjs1"}},      // a name alone matches SI_SERVER
      {Spec("PJS1", "fileserver"), true, {}},  // name and kind both count
      {Spec("", "pjs"), true, {"pjs1", "pjs2"}},
      {Spec("", "pjs"), false, {"pjs1", "pjs2", "pjs3"}},
      {Spec("", "fileserver", "cms1"), true, {"fs1"}},  // cms1 and cms1:6400 are one CMS
      {Spec("", "fileserver", "cms2:6400"), false, {"fs2"}},
      {Spec("", "fileserver", "cms2:6401"), false, {}},
      {Spec("", "pjs", "", "@c2"), false, {"pjs3"}},
      {grouped(1, ServerSpec::GROUP_PREFERRED), false, {"pjs1", "pjs3"}},
      {grouped(2, ServerSpec::GROUP_FORCED), true, {"pjs2"}},
      {grouped(2, ServerSpec::GROUP_UNSPECIFIED), true, {"pjs1", "pjs2"}},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].expected, Lookup(*handler, cases[i].spec, cases[i].validOnly)) << "case " << i;
}

TEST_F(AbstractServerHandlerLookup, CriteriaAreParsedOnceAndKeptOnTheSpec) {
  ServerSpec::Ptr spec = Spec("", "pjs");
  spec->setCriteria(u"SI_GROUP_ID = 2");
  EXPECT_EQ(std::vector<std::string>{"pjs2"}, Lookup(*handler, spec));
  // The tree is there only after a lookup, because the query parses the text and stores the result
  // on the spec.
  const AbstractOperator::Ptr parsed = spec->getOperator();
  ASSERT_TRUE(parsed);
  EXPECT_EQ(std::vector<std::string>{"pjs2"}, Lookup(*handler, spec));
  // Comparing the pointers shows that the second lookup used the same tree and did not build an
  // equal one.
  EXPECT_EQ(parsed.get(), spec->getOperator().get());

  // A stored tree is used as it is: the text is not parsed again.
  spec->setCriteria(u"this is not parsed");
  // New criteria on a spec that has already been queried therefore have no effect while the old
  // tree is stored. A caller who wants other criteria can start with a new spec.
  EXPECT_EQ(std::vector<std::string>{"pjs2"}, Lookup(*handler, spec));
}

TEST_F(AbstractServerHandlerLookup, CriteriaThatDoNotParseFindNothing) {
  SLogCapture capture;
  ServerSpec::Ptr spec = Spec("", "pjs");
  // A property name without an operator and a value is not a complete condition.
  spec->setCriteria(u"SI_GROUP_ID");
  EXPECT_EQ(std::vector<std::string>{}, Lookup(*handler, spec));
  // Nothing is stored after a failed parse.
  EXPECT_FALSE(spec->getOperator());
  // Guards the back() call below, which is undefined on an empty list. The test looks at the last
  // report alone, so earlier ones do not matter.
  ASSERT_FALSE(capture.Assertions().empty());
  EXPECT_EQ(u"Failed to parse the criteria due to syntax error", capture.Assertions().back().message.str());
}

TEST_F(AbstractServerHandlerLookup, NeitherNameNorKindIsReportedAndMatchesTheRest) {
  SLogCapture capture;
  // The query reports the missing name and kind and goes on with the criteria it has. The result
  // is the valid servers of cms1, with fs1 among them although it was filed as cms1:6400.
  EXPECT_EQ((std::vector<std::string>{"fs1", "pjs1", "pjs2"}), Lookup(*handler, Spec("", "", "cms1")));
  EXPECT_EQ(
      (std::vector<Report>{{"AbstractServerHandler", "false", "queryServer(): either name or kind must be specified"}}),
      frameworktest::Reports(capture));
}

TEST(AbstractServerHandler, AnUnpreferredServerIsDroppedUnlessItIsTheOnlyOne) {
  AbstractServerHandler::Ptr handler = NewHandler();
  handler->addServer(Filed("A", "pjs", "cms1", "@c1"));
  // For an unpreferred server the name excludes instead of selecting. While A is alone it is still
  // the answer; once B is filed, the spec that names A finds B.
  ServerSpec::Ptr spec = Spec("A", "pjs");
  spec->getAdditionalConfig()->SetPropShort(SI_SERVER_PREF, ServerSpec::SERVER_UNPREFERRED, 0);
  EXPECT_EQ(std::vector<std::string>{"A"}, Lookup(*handler, spec));
  handler->addServer(Filed("B", "pjs", "cms1", "@c1"));
  EXPECT_EQ(std::vector<std::string>{"B"}, Lookup(*handler, spec));

  // With the same two servers filed, the preferred setting turns the name back into a match, and B
  // is left out.
  ServerSpec::Ptr preferred = Spec("A", "pjs");
  preferred->getAdditionalConfig()->SetPropShort(SI_SERVER_PREF, ServerSpec::SERVER_PREFERRED, 0);
  EXPECT_EQ(std::vector<std::string>{"A"}, Lookup(*handler, preferred));
}

TEST(AbstractServerHandler, BuildFilesRowsWithTheirValidity) {
  // The tick has to be fixed before the build, which stamps each bag with the time. The 5000 is
  // looked for below.
  TickScope tick(5000);
  FakeDirectory::Ptr directory(new FakeDirectory());
  // A row is valid only if it says that it is alive and also says that it is not disabled. A
  // missing answer to either question counts against the server, as noalive and nodisabled show.
  directory->rows = {
      {"up", "pjs", 1, false},
      {"down", "pjs", 0, false},
      {"noalive", "pjs", -1, false},
      {"disabled", "pjs", 1, true},
      {"nodisabled", "pjs", 1, std::nullopt},
  };
  AbstractServerHandler::Ptr handler = NewHandler();
  IDirectory::Ptr asDirectory = directory;
  handler->buildServerInfo(Spec("", "pjs", "cms1", "@c1"), u"ignored", asDirectory);

  // One build makes one directory call, even with five rows in the answer.
  ASSERT_EQ(1u, directory->calls.size());
  EXPECT_EQ("yorv:iiop://;S2SDSCVRY=true", directory->calls[0].uri);
  EXPECT_EQ(ZepTest::Narrow(AbstractServerHandler::DEFAULT_QUERY_IDS), directory->calls[0].properties);

  QBSet::BagSet all;
  // Reads the cache itself and not a query, so that the invalid bags are seen as well.
  handler->getServers()->bags(all);
  std::map<std::string, int> validity;
  for (const QBSet::BagPtr& bag : all) {
    validity[Text(*bag, SI_SERVER)] = Validity(*bag);
    EXPECT_EQ("cms1", Text(*bag, SI_APS_NAME));
    EXPECT_EQ("@c1", Text(*bag, serverbags::SI_CLUSTER_NAME));
    EXPECT_EQ(5000, Long(*bag, SI_SERVER_TIMESTAMP));
  }
  EXPECT_EQ(
      (std::map<std::string, int>{
          {"up", VALID}, {"down", INVALID}, {"noalive", INVALID}, {"disabled", INVALID}, {"nodisabled", INVALID}}),
      validity);

  // A rebuild replaces each server's bag.
  handler->buildServerInfo(Spec("", "pjs", "cms1", "@c1"), u"", asDirectory);
  // The same five names come again, so the cache holds five bags and not ten.
  EXPECT_EQ(5u, handler->getServers()->size());
}

TEST(AbstractServerHandler, ADirectoryFailurePassesOnAndKeepsTheCache) {
  FakeDirectory::Ptr directory(new FakeDirectory());
  directory->fail = true;
  AbstractServerHandler::Ptr handler = NewHandler();
  handler->addServer(Filed("A", "pjs", "cms1", "@c1"));
  IDirectory::Ptr asDirectory = directory;
  // The exception reaches the caller, and A is still filed afterwards. The build may therefore not
  // drop old entries before the directory has answered.
  EXPECT_THROW(handler->buildServerInfo(Spec("", "pjs", "cms1", "@c1"), u"", asDirectory), ZEPFrameworkException);
  EXPECT_EQ(1u, handler->getServers()->size());
}

// The age has to be taken as a difference modulo 2^32. From INT32_MAX - 10 it is 10 ticks to the
// maximum, one more to INT32_MIN and 100 beyond, so 111 in all. A plain signed comparison would
// see the later time as the smaller one. The limit itself is still valid: 60000 passes and 60001
// does not.
TEST(AbstractServerHandler, ManageCacheAgesValidEntriesAcrossTheTickWrap) {
  struct Case {
    int32_t filed;
    int32_t now;
    int expected;
  };
  const std::vector<Case> cases = {
      {1000, 61000, VALID},                          // 60000 ms old
      {1000, 61001, INVALID},                        // 60001 ms old
      {INT32_MAX - 10, INT32_MIN + 100, VALID},      // 111 ms old across the wrap
      {INT32_MAX - 10, INT32_MIN + 60000, INVALID},  // 60011 ms old across the wrap
  };
  for (const Case& c : cases) {
    AbstractServerHandler::Ptr handler = NewHandler();
    QBSet::BagPtr bag = Filed("A", "pjs", "cms1", "@c1");
    bag->SetProperty(SI_SERVER_TIMESTAMP, c.filed);
    handler->addServer(bag);
    QBSet::BagPtr failed = Filed("F", "pjs", "cms1", "@c1", INVALID_FAILED);
    handler->addServer(failed);
    // Made anew in each round, so the time is reset before the next case files its bags.
    TickScope tick(c.now);
    handler->manageCache();
    // The cache holds the very bag that was added, so the change can be read through the test's
    // own pointer.
    EXPECT_EQ(c.expected, Validity(*bag)) << c.filed << " -> " << c.now;
    // Ageing leaves a failed server as it is. Turning it into INVALID would lose the fact that it
    // had failed.
    EXPECT_EQ(INVALID_FAILED, Validity(*failed));
  }
}

TEST(AbstractServerHandler, InvalidateAndClearActOnTheSpecsServersOnly) {
  AbstractServerHandler::Ptr handler = NewHandler();
  // Two servers share the name A under different CMSes, so the name alone cannot tell them apart.
  handler->addServer(Filed("A", "pjs", "cms1", "@c1"));
  handler->addServer(Filed("A", "pjs", "cms2", "@c2"));
  handler->addServer(Filed("B", "pjs", "cms1", "@c1"));
  handler->invalidateServer(Spec("A", "pjs", "cms1"));
  EXPECT_EQ(std::vector<std::string>{"B"}, Lookup(*handler, Spec("", "pjs", "cms1")));
  EXPECT_EQ(std::vector<std::string>{"A"}, Lookup(*handler, Spec("", "pjs", "cms2")));
  // Invalidating keeps the bag in the cache: the A of cms1 is missing from valid lookups and
  // returns when validOnly is false.
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), Lookup(*handler, Spec("", "pjs", "cms1"), false));

  // Without a CMS the spec covers both servers named A, including the one already invalid.
  // Clearing takes the bags out, so even a lookup of invalid servers finds B alone.
  handler->clearServerInfo(Spec("A", "pjs"));
  EXPECT_EQ(std::vector<std::string>{"B"}, Lookup(*handler, Spec("", "pjs"), false));
}

TEST(AbstractServerHandler, RoundRobinVisitsEachCandidateOncePerCyclePerKey) {
  AbstractServerHandler::Ptr handler = NewHandler();
  QBSet::BagSet servers{Filed("A", "pjs", "c", "@c"), Filed("B", "pjs", "c", "@c"), Filed("C", "pjs", "c", "@c")};
  // The start is random, so no fixed order is expected. The test asks that each group of three
  // picks covers the set, and that later cycles repeat the order of the first.
  std::vector<std::string> picks;
  for (int i = 0; i < 9; ++i) picks.push_back(Text(*handler->selectServer(servers), SI_SERVER));
  for (int cycle = 0; cycle < 3; ++cycle)
    EXPECT_EQ((std::set<std::string>{"A", "B", "C"}),
              std::set<std::string>(picks.begin() + 3 * cycle, picks.begin() + 3 * cycle + 3));
  for (int i = 3; i < 9; ++i) EXPECT_EQ(picks[i - 3], picks[i]);

  // Another key keeps a position of its own; the first key goes on where it was.
  const QBSet::BagPtr other = handler->selectServerEx(servers, u"other");
  ASSERT_TRUE(other);
  // Nine picks are three full cycles, so the tenth is picks[0] again if the other key did not move
  // this position. The eleventh, below, has to be picks[1], which also shows that the call with
  // one candidate left it alone.
  EXPECT_EQ(picks[0], Text(*handler->selectServer(servers), SI_SERVER));

  // One candidate is answered without touching the positions.
  QBSet::BagSet one{*servers.begin()};
  EXPECT_EQ(servers.begin()->get(), handler->selectServer(one).get());
  EXPECT_EQ(picks[1], Text(*handler->selectServer(servers), SI_SERVER));
}

// A new key needs a start within the candidate set. A start outside it would show as a null pick
// or a report, and 300 keys make a rare one likely to appear.
TEST(AbstractServerHandler, EveryNewKeyPicksACandidateFirstTime) {
  AbstractServerHandler::Ptr handler = NewHandler();
  QBSet::BagSet servers{Filed("A", "pjs", "c", "@c"), Filed("B", "pjs", "c", "@c"), Filed("C", "pjs", "c", "@c")};
  SLogCapture capture;
  std::map<std::string, int> firsts;
  for (int key = 0; key < 300; ++key) {
    const QBSet::BagPtr pick = handler->selectServerEx(servers, ZepTest::Wide("key" + std::to_string(key)));
    ASSERT_TRUE(pick) << key;
    ++firsts[Text(*pick, SI_SERVER)];
  }
  EXPECT_TRUE(capture.Assertions().empty());
  EXPECT_EQ(3u, firsts.size());  // the random start covers the set
  // About 100 first picks are expected per server, with a standard deviation near 8, so the bound
  // of 50 does not fail by chance in practice.
  for (const auto& [name, count] : firsts) EXPECT_GT(count, 50) << name;
}

// Clients started together must not all take the same server first: 1,000
// handlers made in one tick of one process spread their first picks evenly
// (each server about a third; the bounds are over five standard deviations away).
TEST(AbstractServerHandler, HandlersMadeInOneTickSpreadTheirFirstPicks) {
  // With the tick fixed, a start derived from the time alone would be the same in all the
  // handlers, and one server would get the whole 1,000.
  const TickScope sameTick(123456);
  QBSet::BagSet servers{Filed("A", "pjs", "c", "@c"), Filed("B", "pjs", "c", "@c"), Filed("C", "pjs", "c", "@c")};
  std::map<std::string, int> firsts;
  for (int i = 0; i < 1000; ++i) ++firsts[Text(*NewHandler()->selectServer(servers), SI_SERVER)];
  ASSERT_EQ(3u, firsts.size());
  for (const auto& [name, count] : firsts) {
    EXPECT_GE(count, 250) << name;
    EXPECT_LE(count, 420) << name;
  }
}

TEST(AbstractServerHandler, ConcurrentPicksOfOneKeyShareOneCycle) {
  AbstractServerHandler::Ptr handler = NewHandler();
  QBSet::BagSet servers{Filed("A", "pjs", "c", "@c"), Filed("B", "pjs", "c", "@c"), Filed("C", "pjs", "c", "@c")};
  constexpr int kThreads = 4;
  constexpr int kPicks = 300;
  // Each thread counts in a map of its own, so the test needs no lock. The vector has its full
  // size before the threads start, so no element moves under them.
  std::vector<std::map<const void*, int>> counts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPicks; ++i) ++counts[t][handler->selectServer(servers).get()];
    });
  // The counts may be read only after the joins, which also order the threads' writes before the
  // reads below.
  for (std::thread& thread : threads) thread.join();
  std::map<const void*, int> total;
  for (const auto& perThread : counts)
    for (const auto& [server, count] : perThread) total[server] += count;
  ASSERT_EQ(3u, total.size());
  // Four threads with 300 picks make 1200, so each server gets exactly 400. A lost or doubled step
  // would break the equality. The total has to stay a multiple of three if the constants are
  // changed.
  for (const auto& [server, count] : total) EXPECT_EQ(kThreads * kPicks / 3, count);
}

TEST(AbstractServerHandler, SelectOfNoCandidateIsReported) {
  SLogCapture capture;
  // An empty set gives a null bag and a report, not an exception, so a caller has to check the
  // result before using it.
  EXPECT_FALSE(NewHandler()->selectServer(QBSet::BagSet()));
  EXPECT_EQ((std::vector<Report>{{"AbstractServerHandler", "count != 0", "the server count should greater than 0"}}),
            frameworktest::Reports(capture));
}

TEST(AbstractServerHandler, CopiesShareTheCache) {
  AbstractServerHandler::Ptr handler = NewHandler();
  // The copy is made before the server is added, so it can find A only through a cache that both
  // handlers share.
  AbstractServerHandler::Ptr copy(new AbstractServerHandler(*handler));
  handler->addServer(Filed("A", "pjs", "cms1", "@c1"));
  EXPECT_EQ(std::vector<std::string>{"A"}, Lookup(*copy, Spec("A", "pjs")));
}

TEST(CMSComparator, OrdersCMSNamesConsistently) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int sign;
  };
  // The port is compared before the host: b:6399 sorts before a, whose missing port counts as
  // 6400. An unreadable port counts as -1 and so comes before the valid ones. Case is ignored, and
  // the brackets around an IPv6 address do not count.
  const std::vector<Case> cases = {
      {u"cms1", u"CMS1:6400", 0},      {u"cms1:6400", u"cms1", 0},       {u"cms1", u"CMS1", 0},
      {u"cms1:6401", u"cms1:6400", 1}, {u"cms1:6400", u"cms1:6401", -1}, {u"cms2", u"cms1", 1},
      {u"b:6399", u"a", -1},           {u"cms1:x", u"cms1", -1},    // a bad port is -1
      {u"cms1:x", u"CMS1:X", 0},       {u"cms1:x", u"cms1:y", -1},  // then the whole text is the host
      {u"[::1]:6400", u"::1", 0},
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sign, sign(CMSComparator(c.a, c.b))) << ZepTest::Narrow(c.a) << " " << ZepTest::Narrow(c.b);
    // The reversed call must give the opposite sign. An ordered container or sort that uses the
    // comparison would break if both orders claimed to be smaller.
    EXPECT_EQ(-c.sign, sign(CMSComparator(c.b, c.a))) << ZepTest::Narrow(c.b) << " " << ZepTest::Narrow(c.a);
  }
}

TEST(AbstractServerHandler, QueryPropertiesAcceptOnlyPlainNames) {
  const std::string base = ZepTest::Narrow(AbstractServerHandler::DEFAULT_QUERY_IDS);
  struct Case {
    const char16_t* name;
    bool accepted;
  };
  // Accepted names are joined with commas into one query text, so a blank, comma, quote or double
  // dash inside a name could change the meaning of the whole list. A dot is allowed, as nested
  // property names use it.
  const std::vector<Case> cases = {
      {u"SI_NAME", true},
      {u"Monitor.JobCount.FailedJobs", true},
      {u"", false},
      {u"SI_NAME FROM x", false},
      {u"SI_NAME,SI_ID", false},
      {u"SI_NAME'", false},
      {u"SI_NAME--", false},
  };
  for (const Case& c : cases) {
    SLogCapture capture;
    AbstractServerHandler::Ptr handler = NewHandler();
    EXPECT_EQ(c.accepted, handler->addQueryProperty(SWCharString(c.name))) << ZepTest::Narrow(c.name);
    // A refused name leaves the list as it was, and an accepted one goes to its end.
    EXPECT_EQ(c.accepted ? base + ", " + ZepTest::Narrow(c.name) : base, ZepTest::Narrow(handler->getQueryIds()));
    EXPECT_EQ(c.accepted ? 0u : 1u, capture.Assertions().size());
  }

  AbstractServerHandler::Ptr handler = NewHandler();
  EXPECT_TRUE(handler->addQueryProperty(serverbags::SI_NAME));
  EXPECT_EQ(base + ", SI_NAME", ZepTest::Narrow(handler->getQueryIds()));
  SLogCapture capture;
  // An id can stand for a name made at run time, so the overload that takes an id has to check the
  // name behind it too.
  const int32_t runTime = CWireObject::LookupProperty(SWCharStringCI(u"x y"));
  EXPECT_FALSE(handler->addQueryProperty(runTime));  // a peer's run-time name with a blank
  EXPECT_FALSE(handler->addQueryProperty(0x0FFFFFFF));
  EXPECT_EQ(2u, capture.Assertions().size());
  EXPECT_EQ(base + ", SI_NAME", ZepTest::Narrow(handler->getQueryIds()));
}

// The cache is empty, so group 7 has no server in it. A preferred group then gives one spec
// without the group restriction, while the other two modes give false and an empty result.
TEST(AbstractServerHandler, ServersSpecFallsBackFromAPreferredGroupOnly) {
  AbstractServerHandler::Ptr handler = NewHandler();
  for (int mode : {ServerSpec::GROUP_UNSPECIFIED, ServerSpec::GROUP_PREFERRED, ServerSpec::GROUP_FORCED}) {
    ServerSpec::Ptr spec = Spec("", "pjs", "cms1");
    spec->setGroup(7);
    spec->setGroupMode(mode);
    AbstractServerHandler::SpecArray result;
    EXPECT_EQ(mode == ServerSpec::GROUP_PREFERRED, handler->serversSpec(spec, u"", IDirectory::Ptr(), result));
    ASSERT_EQ(mode == ServerSpec::GROUP_PREFERRED ? 1u : 0u, result.size());
    if (!result.empty()) {
      EXPECT_EQ(ServerSpec::GROUP_UNSPECIFIED, result[0]->getGroupMode());
      // The fallback is a spec of its own. The caller's spec keeps its preferred mode and can be
      // used again for a first attempt with the group.
      EXPECT_NE(spec.get(), result[0].get());
      EXPECT_EQ(ServerSpec::GROUP_PREFERRED, spec->getGroupMode());
    }
  }
}

TEST(AbstractServerHandler, FillServerSpecAndIORFromTheBag) {
  AbstractServerHandler::Ptr handler = NewHandler();
  QBSet::BagPtr bag = Filed("A", "pjs", "cms1", "@c1");
  ServerSpec::Ptr spec = Spec("", "");
  handler->fillServerSpec(bag, spec);
  EXPECT_EQ(u"A", spec->getName().str());
  EXPECT_EQ(u"pjs", spec->getKind().str());
  EXPECT_EQ(u"cms1", spec->getCMS().str());
  EXPECT_EQ(u"@c1", spec->getCluster().str());

  // The text set beforehand shows that a failed call does not touch the output. A bag without
  // SI_SERVER_IOR gives false and one report; once the property is set, the same call succeeds.
  SWCharString ior = u"kept";
  SLogCapture capture;
  EXPECT_FALSE(handler->getServerIOR(bag, spec, ior));
  EXPECT_EQ(u"kept", ior.str());
  EXPECT_EQ(1u, capture.Assertions().size());
  bag->SetProperty(SI_SERVER_IOR, SWCharString(u"IOR:00"));
  EXPECT_TRUE(handler->getServerIOR(bag, spec, ior));
  EXPECT_EQ(u"IOR:00", ior.str());
}

}  // namespace
