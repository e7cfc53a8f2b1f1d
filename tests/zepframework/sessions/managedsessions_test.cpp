// ManagedSessions: one session per key under a race, the interval passes on
// the test clock across its wrap, a blocked ping that holds no pool lock,
// and the redirection rule.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <thread>

#include <dunlib/stime.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "../frameworktest.h"
#include "managedtest.h"

namespace {

using namespace managedtest;
using Dunlib400::STime;
using Zeplibhelper400::IManagedService;
using Zeplibhelper400::ManagedService;
using Zeplibhelper400::ManagedSession;
using Zeplibhelper400::ManagedSessions;

// Limits the waits of the blocked ping test, on the test's side as well as inside the ping hook.
constexpr std::chrono::seconds kBound{20};

// The manager is not made by the constructor, since a test may have to set the clock before the
// pool exists. The destructor gives the real clock back to later tests.
class ManagedSessionsTest : public ::testing::Test {
 protected:
  ManagedSessionsTest() : factory(script) {}
  ~ManagedSessionsTest() override { STime::ResetTickCountForTesting(); }

  void MakeManager() { manager = Dunlib400::MakeRefCounted<ScriptedManager>(ZepTest::TestOrb()); }
  // The token is empty and replacement is not allowed, so sessions differ by CMS and URI.
  ManagedService::Ptr Get(const char16_t* server, const char16_t* cms, const SWCharString& uri) {
    ServerSpec::Ptr spec = Spec(server, u"pjs", cms, false);
    return manager->sessions().get(IManagedService::NO_ID, u"InfoStore", spec, uri, u"", factory);
  }

  Script script;
  ScriptedFactory factory;
  Dunlib400::CSmartRefCountPtr<ScriptedManager> manager;
};

TEST_F(ManagedSessionsTest, ThreadsAskingForOneNewKeyShareOneSession) {
  MakeManager();
  constexpr int kThreads = 8;
  std::vector<std::future<ManagedService::Ptr>> results;
  std::promise<void> go;
  // Each task holds its own copy of the shared future and waits on it, so that the requests start
  // close together and compete for the missing key.
  std::shared_future<void> start = go.get_future().share();
  for (int i = 0; i < kThreads; ++i)
    results.push_back(std::async(std::launch::async, [&, start] {
      start.wait();
      return Get(u"srv1", u"cms1", u"yorv:iiop://cms1;SI_SESSIONID=1");
    }));
  go.set_value();
  ManagedSession::Ptr first = results[0].get()->getSession();
  for (int i = 1; i < kThreads; ++i) EXPECT_EQ(first, results[i].get()->getSession());
  // The results were all collected above, so no helper is still writing to the list. One entry for
  // eight requests means one service was made.
  EXPECT_EQ(1u, script.askedServers.size()) << "and one service in it";
}

TEST_F(ManagedSessionsTest, PassesRunOnTheTickAcrossItsWrap) {
  // Puts the wrap 30000 ms after the start, before the later steps.
  constexpr int32_t kStart = std::numeric_limits<int32_t>::max() - 30000;
  // The clock is set before the manager is made, so that its intervals count from kStart.
  STime::SetTickCountForTesting(kStart);
  MakeManager();
  Get(u"srv1", u"cms1", u"yorv:iiop://cms1;SI_SESSIONID=41");
  // Shares cms1 with the session before it but adds no id to the ping, which stays "cms1: 41".
  Get(u"srv1", u"cms1", u"yorv:iiop://;S2SDSCVRY=true");
  // An empty URI has no session id, yet the CMS is pinged, with an empty list.
  Get(u"srv1", u"cms2", u"");
  // An expired session is left out of the pings, so cms3 appears in no step.
  Get(u"srv1", u"cms3", u"yorv:iiop://cms3;SI_SESSIONID=43")->getSession()->expire();
  ManagedSession::Ptr failed = Get(u"srv1", u"cms4", u"yorv:iiop://cms4;SI_SESSIONID=44")->getSession();
  // Invalidating a server takes the session out of the pings, so cms4 does not appear either.
  failed->invalidateServer(Spec(u"srv9", u"pjs", u"cms4", false));

  // A pass is due when more than its interval has gone by: nothing happens at exactly
  // PING_INTERVAL, and one ms later the pings go out. The pings are those of the step, while the
  // two counters are running totals. Repeating the last offset shows that a pass does not run
  // twice at one time.
  const struct {
    int64_t offset;  // from kStart, in ms; the tick wraps past INT32_MAX
    std::vector<std::string> pings;
    int cachePasses;
    int serverPingPasses;
  } steps[] = {
      {ManagedSessions::PING_INTERVAL, {}, 0, 0},
      {ManagedSessions::PING_INTERVAL + 1, {"cms1: 41", "cms2:"}, 0, 0},
      {ManagedSessions::PING_INTERVAL + 2, {}, 0, 0},
      {ManagedSessions::CACHEMGR_INTERVAL, {}, 0, 0},
      {ManagedSessions::CACHEMGR_INTERVAL + 1, {}, 1, 0},  // 60000 after the last ping
      {ManagedSessions::PINGSERVERS_INTERVAL + 1, {"cms1: 41", "cms2:"}, 2, 1},
      {ManagedSessions::PINGSERVERS_INTERVAL + 1, {}, 2, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.offset);
    // Added as unsigned, because signed overflow is undefined. With kStart at 2147453647, an
    // offset of 30001 gives 2147483648, which becomes INT32_MIN.
    STime::SetTickCountForTesting(static_cast<int32_t>(static_cast<uint32_t>(kStart) + static_cast<uint32_t>(step.offset)));
    manager->pulse();
    EXPECT_EQ(step.pings, manager->take(manager->pings));
    EXPECT_EQ(step.cachePasses, manager->cachePasses.load());
    EXPECT_EQ(step.serverPingPasses, manager->serverPingPasses.load());
  }
}

TEST_F(ManagedSessionsTest, ABlockedPingHoldsNoPoolLock) {
  MakeManager();
  ManagedService::Ptr service = Get(u"srv1", u"cms1", u"yorv:iiop://cms1;SI_SESSIONID=1");
  std::promise<void> pinging;
  std::promise<void> unblock;
  std::shared_future<void> unblocked = unblock.get_future().share();
  // Tells the test that the ping is under way and then holds it there. The wait has a limit, so
  // the pulse thread ends even if the test stops early.
  manager->onPing = [&](const SWCharString&, const SeqSessionIds&) {
    pinging.set_value();
    unblocked.wait_for(kBound);
  };
  // Moves the clock just past the interval, so that the next pulse has to ping.
  STime::SetTickCountForTesting(STime::GetCoarseTime().GetTotalMilliseconds() + ManagedSessions::PING_INTERVAL + 1);
  std::future<void> pulse = std::async(std::launch::async, [&] { service->pulse(); });
  // From here on the pulse thread is known to be inside the ping.
  ASSERT_EQ(std::future_status::ready, pinging.get_future().wait_for(kBound));

  // The first call has to add a session to the pool, the second to change the session being
  // pinged. If the ping held either lock, they would not finish in time.
  std::future<void> others = std::async(std::launch::async, [&] {
    Get(u"srv1", u"cms2", u"yorv:iiop://cms2;SI_SESSIONID=2");               // a new session
    service->getSession()->invalidateServer(Spec(u"srv1", u"pjs", u"cms1", false));  // a failover
  });
  EXPECT_EQ(std::future_status::ready, others.wait_for(kBound));
  unblock.set_value();
  EXPECT_EQ(std::future_status::ready, pulse.wait_for(kBound));
}

TEST_F(ManagedSessionsTest, WhoMayBeRedirected) {
  MakeManager();
  ManagedSessions& pool = manager->sessions();
  // The kind is recognised in capitals too, so a central server is refused. An empty name may be
  // filled in without permission to replace, a named server may not be changed, and a request
  // redirected before is refused even with permission.
  const struct {
    const char16_t* name;
    const char16_t* kind;
    bool replaceAllowed;
    bool redirectedBefore;
    bool expected;
  } cases[] = {
      {u"srv1", u"pjs", true, false, true},   {u"srv1", u"APS", true, false, false},
      {u"", u"pjs", false, false, true},      {u"srv1", u"pjs", false, false, false},
      {u"srv1", u"pjs", true, true, false},
  };
  for (const auto& c : cases) {
    pool.setServerRedirected(c.redirectedBefore);
    EXPECT_EQ(c.expected, pool.canRedirectServer(Spec(c.name, c.kind, u"cms1", c.replaceAllowed)))
        << ZepTest::Narrow(c.name) << " " << ZepTest::Narrow(c.kind);
    pool.setServerRedirected(false);
  }
  // The new thread starts with the flag clear, and setting it there must not show in this thread.
  std::thread([&] { EXPECT_FALSE(pool.isServerRedirected()); pool.setServerRedirected(true); }).join();
  EXPECT_FALSE(pool.isServerRedirected()) << "the flag is per thread";
}

TEST_F(ManagedSessionsTest, ThePoolsEndReportsALockItCannotTakeAndStillExpiresTheSession) {
  MakeManager();
  // These two references keep the service and its session alive after the manager is gone.
  const ManagedService::Ptr service = Get(u"srv1", u"cms1", u"yorv:iiop://cms1;SI_SESSIONID=1");
  const ManagedSession::Ptr session = service->getSession();
  Dunlib400::SLogCapture capture;
  // A read hold of this thread: the pool's end cannot take the write lock here.
  session->lock();
  manager.reset();  // the last reference: the manager and its pool end
  EXPECT_TRUE(session->isExpired());
  session->releaseLock();
  bool reported = false;
  // Other reports may be in the capture; one from ManagedSession is enough.
  for (const auto& report : frameworktest::Reports(capture)) reported |= std::get<0>(report) == "ManagedSession";
  EXPECT_TRUE(reported);
  // The service outlives its pool but can no longer be used, even though the lock was not
  // available.
  EXPECT_THROW(service->checkState(), Zeplibhelper400::ZEPFrameworkException);
  session->remove(*service);  // the services it kept
}

}  // namespace
