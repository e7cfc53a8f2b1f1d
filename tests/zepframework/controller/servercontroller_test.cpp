/*
 * Drives a ServerController through lookup, redirect, validation, ping and cache rounds, with
 * table directories as its data source. A lookup is answered from the cache or, on a miss, after a
 * build that asks the directory, whose call counter tells the tests how many builds took place.
 * getYORVFactoryIOR and redirectServer write their choice into the caller's spec, while
 * validateServer returns a name. Where a central server has to be known beforehand, a test files
 * its record first. The controller works under the service manager's lock, so many tests end by
 * checking that it is free again.
 */
#include <zepframework/servercontroller.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/szepstring.h>
#include <zepframework/serverkinds.h>
#include <support/freeport.h>
#include <support/orbfixture.h>
#include <support/testservicemgr.h>

#include "../frameworktest.h"
#include "servercontrollertest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace servercontrollertest;

namespace {

const std::string kCms1 = "127.0.0.1:6401";
const std::string kCms2 = "127.0.0.2:6402";
const std::string kCluster = "c1";
const SWCharString kUri = u"uri";

// True when another thread can take the manager's write lock within 5 s. The
// thread is joined, so the manager is not released on it; a lock left held
// would block it for good, so then it is left to the process's end.
bool LockIsFree(ServiceMgr& manager) {
  // Shared with the thread, because after a timeout the thread is detached and may still touch the
  // promise when this function has returned.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> taken = done->get_future();
  // A reference for the thread itself, so that a detached thread is not left with a destroyed
  // manager.
  CSmartRefCountPtr<ServiceMgr> held(&manager, AddRef);
  // A write holder may lock again on its own thread, so another thread is needed to tell whether
  // the lock is free.
  std::thread taker([held, done] {
    held->lockModify();
    held->releaseLock();
    done->set_value();
  });
  const bool free = taken.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (free)
    taker.join();
  else
    taker.detach();
  return free;
}

// A base handler whose lookups are counted, whose pick can be switched off,
// and whose rounds log their calls and may throw.
class ScriptedHandler : public AbstractServerHandler {
 public:
  // A null log turns recording off. The log is borrowed and has to outlive the handler's rounds.
  ScriptedHandler(std::string name, std::vector<std::string>* log = nullptr) : m_name(std::move(name)), m_log(log) {}
  // Counts server and cluster queries together, so 0 means that the handler was not asked at all.
  std::atomic<int> lookups{0};
  // When set, servers are still found but none is chosen, which separates a failed selection from
  // a failed lookup.
  bool selectNone = false;
  bool throwInRounds = false;

  bool queryServer(const SpecPtr& spec, bool validOnly, BagSet& result) override {
    ++lookups;
    return AbstractServerHandler::queryServer(spec, validOnly, result);
  }
  bool queryCluster(const SpecPtr& spec, bool validOnly, BagSet& result) override {
    ++lookups;
    return AbstractServerHandler::queryCluster(spec, validOnly, result);
  }
  BagPtr selectServer(const BagSet& servers) override {
    return selectNone ? BagPtr() : AbstractServerHandler::selectServer(servers);
  }
  void manageCache() override { round("manageCache"); }
  void pingServers() override { round("pingServers"); }

 private:
  void round(const std::string& what) {
    // Recorded before the throw, so a failing round still appears in the log.
    if (m_log) m_log->push_back(what + " " + m_name);
    if (throwInRounds) throw std::runtime_error("handler failed");
  }
  std::string m_name;
  std::vector<std::string>* m_log;
};

class ServerControllerTest : public ::testing::Test {
 protected:
  ServerControllerTest()
      : manager(new ZepTest::TestServiceMgr(ZepTest::TestOrb())),
        installed(manager),
        controller(new ServerController(manager.get())),
        directory(new TableDirectory()),
        bootstrap(new TableDirectory()) {
    controller->setDirectory(directory);
    controller->setBootstrapDirectory(bootstrap);
    // Each reference is "ior-" plus the server's name, so a test can tell from ior-s2 that s2 was
    // chosen.
    for (const char* name : {"s1", "s2", "s3"}) directory->rows.push_back({"fs", name, "", std::string("ior-") + name});
  }

  // Puts a central server's record straight into the controller, without asking a directory for
  // it.
  void fileCms(const std::string& cms, const std::string& cluster) {
    QBSet::BagSet records{CMSRecord(cms, cluster)};
    controller->addCMSServers(records);
  }

  // Members are built in this order and destroyed in reverse: the service manager exists and is
  // installed before the controller that takes it, and the controller is let go first.
  CSmartRefCountPtr<ZepTest::TestServiceMgr> manager;
  ZepTest::ScopedServiceMgr installed;
  ServerController::Ptr controller;
  TableDirectory::Ptr directory;
  TableDirectory::Ptr bootstrap;
};

TEST_F(ServerControllerTest, ResolvesTheCentralServerEachWay) {
  fileCms(kCms1, kCluster);
  struct Case {
    const char* what;
    std::string cms, cluster;
  } cases[] = {
      {"both given: no central-server lookup", "127.0.0.9:6409", "other"},
      {"CMS only: its cluster from the record", kCms1, ""},
      {"cluster only: a CMS of the cluster", "", kCluster},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerSpec::Ptr spec = Spec("", "fs", c.cms, c.cluster);
    const SWCharString ior = controller->getYORVFactoryIOR(spec, kUri);
    const std::string expectedCms = c.cms.empty() ? kCms1 : c.cms;
    const std::string expectedCluster = c.cluster.empty() ? kCluster : c.cluster;
    EXPECT_EQ(ZepTest::Narrow(spec->getCMS()), expectedCms);
    EXPECT_EQ(ZepTest::Narrow(spec->getCluster()), expectedCluster);
    EXPECT_EQ(ZepTest::Narrow(ior), "ior-" + ZepTest::Narrow(spec->getName()));
  }
  EXPECT_EQ(directory->calls.load(), 2);  // one build per CMS and cluster; the third finds the second's
  EXPECT_TRUE(LockIsFree(*manager));
}

TEST_F(ServerControllerTest, BuildsAnUncachedCentralServerThroughTheBootstrap) {
  // Two steps are needed: the bootstrap finds the central server by its address, then the
  // directory supplies the record with the cluster c1 that ends up in the spec.
  bootstrap->rows.push_back({"aps", kCms1, "", ""});
  directory->rows.push_back({"aps", kCms1, kCluster, ""});
  ServerSpec::Ptr spec = Spec("", "fs", kCms1, "");
  controller->getYORVFactoryIOR(spec, kUri);
  EXPECT_EQ(ZepTest::Narrow(spec->getCluster()), kCluster);
  EXPECT_EQ(bootstrap->calls.load(), 1);
  SIArray<SWCharString> members;
  EXPECT_TRUE(controller->getClusterMembers(Spec("", "aps", "", kCluster), false, members));
  ASSERT_FALSE(members.empty());  // one record per alias of the CMS
  for (const SWCharString& member : members) EXPECT_EQ(ZepTest::Narrow(member), kCms1);
}

TEST_F(ServerControllerTest, ClusterCmsIsACachedCentralServerOfTheSpecsCluster) {
  fileCms(kCms1, kCluster);
  fileCms(kCms2, "other");
  struct Case {
    std::string cluster, name;
    // Being cached is not enough: kCms2 is filed under other, so asking for it with c1 gives
    // false.
    bool expected;
  } cases[] = {{kCluster, kCms1, true}, {kCluster, kCms2, false}, {"", kCms1, false}, {kCluster, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cluster + " / " + c.name);
    EXPECT_EQ(controller->isClusterCMS(Spec("", "fs", "", c.cluster), ZepTest::Wide(c.name)), c.expected);
  }
}

TEST_F(ServerControllerTest, DefaultHandlerServesAndIsKeptForAnUnknownKind) {
  const IServerHandler::Ptr fallback = controller->getHandler(ServerKinds::UNSPECIFIED);
  EXPECT_EQ(controller->getHandler(u"fs").get(), fallback.get());
  auto own = CSmartRefCountPtr<ScriptedHandler>(new ScriptedHandler("fs"));
  // The kind fs was already looked up above and got the fallback. That answer must not stick: a
  // later registration takes over, while a kind without one goes on getting the fallback.
  controller->registerHandler(u"fs", own);
  EXPECT_EQ(controller->getHandler(u"fs").get(), own.get());
  EXPECT_EQ(controller->getHandler(u"other").get(), fallback.get());
  // PJS has a handler of its own although this test registers none for it.
  EXPECT_NE(controller->getHandler(ServerKinds::PJS).get(), fallback.get());
}

TEST_F(ServerControllerTest, RegisteredCmsHandlerDoesNotTakeOverTheResolution) {
  auto stranger = CSmartRefCountPtr<ScriptedHandler>(new ScriptedHandler("aps"));
  controller->registerHandler(ServerKinds::CMS, stranger);
  fileCms(kCms1, kCluster);
  // One spec goes from the CMS to its cluster and the next from the cluster to its CMS, so both
  // directions are tried with the foreign handler in place.
  ServerSpec::Ptr byCms = Spec("", "fs", kCms1, "");
  controller->getYORVFactoryIOR(byCms, kUri);
  ServerSpec::Ptr byCluster = Spec("", "fs", "", kCluster);
  controller->redirectServer(byCluster, kUri);
  SIArray<SWCharString> members;
  EXPECT_TRUE(controller->getClusterMembers(Spec("", "aps", "", kCluster), true, members));
  EXPECT_EQ(ZepTest::Narrow(byCms->getCluster()), kCluster);
  EXPECT_EQ(ZepTest::Narrow(byCluster->getCMS()), kCms1);
  // The controller resolves central servers without the registered handler; the registration
  // changes what getHandler returns, not who does this work.
  EXPECT_EQ(stranger->lookups.load(), 0);
  EXPECT_EQ(controller->getHandler(ServerKinds::CMS).get(), stranger.get());
}

TEST_F(ServerControllerTest, GroupPreferredFallsBackAndGroupForcedFails) {
  // The one server is in group 7 while the specs ask for group 5, so there is no exact match: the
  // preferred mode settles for g7 and the forced mode has to fail.
  directory->rows = {{"fs", "g7", "", "ior-g7", 7}};
  for (int mode : {ServerSpec::GROUP_PREFERRED, ServerSpec::GROUP_FORCED}) {
    SCOPED_TRACE(mode);
    ServerSpec::Ptr spec = Spec("", "fs", kCms1, kCluster);
    spec->setGroup(5);
    spec->setGroupMode(mode);
    // A second spec is needed because getYORVFactoryIOR writes its choice into the first, and the
    // redirect would then start from a server already chosen.
    ServerSpec::Ptr redirected = Spec("", "fs", kCms1, kCluster);
    redirected->setGroup(5);
    redirected->setGroupMode(mode);
    if (mode == ServerSpec::GROUP_PREFERRED) {
      EXPECT_EQ(controller->getYORVFactoryIOR(spec, kUri), u"ior-g7");
      // The search was widened beyond group 5, but that must not show in the caller's spec, which
      // keeps its mode.
      EXPECT_EQ(spec->getGroupMode(), ServerSpec::GROUP_PREFERRED);
      controller->redirectServer(redirected, kUri);
      EXPECT_EQ(redirected->getName(), u"g7");
      continue;
    }
    try {
      controller->getYORVFactoryIOR(spec, kUri);
      ADD_FAILURE() << "no exception";
    } catch (const ZEPFrameworkException& e) {
      EXPECT_EQ(e.errCode(), ZEPFrameworkException::NOT_FOUND);
    }
    try {
      controller->redirectServer(redirected, kUri);
      ADD_FAILURE() << "no exception";
    } catch (const ZEPFrameworkException& e) {
      // The same miss has a different code at each entry: NOT_FOUND from getYORVFactoryIOR and
      // SERVICE_HOSTS_DOWN from redirectServer.
      EXPECT_EQ(e.errCode(), ZEPFrameworkException::SERVICE_HOSTS_DOWN);
    }
  }
  // Exceptions have passed through the controller by now, so this shows that unwinding released
  // the lock.
  EXPECT_TRUE(LockIsFree(*manager));
}

TEST_F(ServerControllerTest, FailuresCarryCodeResourceAndParameters) {
  auto picky = CSmartRefCountPtr<ScriptedHandler>(new ScriptedHandler("picky"));
  picky->selectNone = true;
  controller->registerHandler(u"picky", picky);
  // With this row the build finds a server, so the two picky cases fail at the selection. Without
  // it they would fail earlier, for want of any server.
  directory->rows.push_back({"picky", "p1", "", "ior-p1"});
  struct Case {
    const char* what;
    std::function<void()> call;
    ZEPFrameworkException::ErrorCodes code;
    // Checked beside the code because the code does not settle it: CRITERION_NOT_MET comes with
    // 65034 from getYORVFactoryIOR and with 61307 from validateServer.
    uint32_t resource;
    // The order matters and is not that of the sentence: the picky cases give CMS, cluster and
    // kind, while the text names the kind first.
    std::vector<std::string> params;
    std::string text;
  } cases[] = {
      {"cluster without a CMS",
       [&] {
         ServerSpec::Ptr spec = Spec("srv", "fs", "", "lonely");
         controller->getYORVFactoryIOR(spec, kUri);
       },
       ZEPFrameworkException::CMS_DOWN, 61306, {"", "srv", ""},
       "No central management server of the requested cluster could be reached (server srv, CMS )."},
      {"no CMS after the rebuild",
       [&] {
         ServerSpec::Ptr spec = Spec("", "fs", kCms2, "");
         controller->getYORVFactoryIOR(spec, kUri);
       },
       ZEPFrameworkException::NO_SERVER, 61307, {kCms2, "", "aps", ""},
       "No server of the kind aps is available (CMS 127.0.0.2:6402, cluster )."},
      {"the handler selects nothing",
       [&] {
         ServerSpec::Ptr spec = Spec("", "picky", kCms1, kCluster);
         // Set so that it can be seen again: the failure hands it on as the fourth parameter.
         spec->setServiceName(u"InfoStore");
         controller->getYORVFactoryIOR(spec, kUri);
       },
       ZEPFrameworkException::CRITERION_NOT_MET, 65034, {kCms1, kCluster, "picky", "InfoStore"},
       "No server of the kind picky meets the selection criterion (CMS 127.0.0.1:6401, cluster c1, service "
       "InfoStore)."},
      {"validateServer finds no CMS: the kind shows as cms",
       [&] { controller->validateServer(Spec("", "aps", kCms2, kCluster), kUri); },
       ZEPFrameworkException::NO_SERVER, 61307, {kCms2, kCluster, "cms", ""},
       "No server of the kind cms is available (CMS 127.0.0.2:6402, cluster c1)."},
      {"validateServer: the handler selects nothing",
       [&] { controller->validateServer(Spec("", "picky", kCms1, kCluster), kUri); },
       ZEPFrameworkException::CRITERION_NOT_MET, 61307, {kCms1, kCluster, "picky"},
       "No server of the kind picky is available (CMS 127.0.0.1:6401, cluster c1)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const ZEPFrameworkException& e) {
      EXPECT_EQ(e.errCode(), c.code);
      EXPECT_EQ(e.getResId(), c.resource);
      std::vector<std::string> params;
      for (const SWCharString& p : e.getSubstParam()) params.push_back(ZepTest::Narrow(p));
      EXPECT_EQ(params, c.params);
      EXPECT_EQ(ZepTest::Narrow(e.toString()), c.text);
    }
    // Inside the loop, so that a lock left held is reported under the label of the case that left
    // it.
    EXPECT_TRUE(LockIsFree(*manager));
  }
}

TEST_F(ServerControllerTest, AServerWithoutAnIorGivesTheEmptyText) {
  directory->rows = {{"fs", "bare", "", ""}};
  ServerSpec::Ptr spec = Spec("", "fs", kCms1, kCluster);
  // No exception is expected: the server counts as found and its name reaches the spec, so a
  // caller has to look at the returned text itself.
  EXPECT_EQ(controller->getYORVFactoryIOR(spec, kUri), u"");
  EXPECT_EQ(spec->getName(), u"bare");
}

TEST_F(ServerControllerTest, RedirectThatSelectsNothingLeavesTheSpec) {
  auto picky = CSmartRefCountPtr<ScriptedHandler>(new ScriptedHandler("picky"));
  picky->selectNone = true;
  controller->registerHandler(u"fs", picky);
  ServerSpec::Ptr spec = Spec("s1", "fs", kCms1, kCluster);
  // The same empty selection makes getYORVFactoryIOR throw CRITERION_NOT_MET; a redirect returns
  // quietly and keeps s1.
  controller->redirectServer(spec, kUri);
  EXPECT_EQ(spec->getName(), u"s1");
  // Shows that the redirect did go to the directory, so the unchanged name is not the result of a
  // skipped build.
  EXPECT_GT(directory->calls.load(), 0);
}

TEST_F(ServerControllerTest, RedirectTriesTheOtherCentralServersWhenTheBuildFails) {
  fileCms(kCms1, kCluster);
  fileCms(kCms2, kCluster);
  // Fails just the builds asked for without a CMS, so the redirect can succeed only by trying
  // again with a central server filed for the cluster.
  directory->failWhen = [](const ServerSpec& spec) { return spec.getCMS().isEmpty(); };
  ServerSpec::Ptr spec = Spec("", "fs", "", kCluster);
  controller->redirectServer(spec, kUri);
  EXPECT_FALSE(spec->getCMS().isEmpty());
  // Any of s1 to s3 may be chosen, so only the first letter is certain.
  EXPECT_TRUE(spec->getName().startsWith(u"s"));

  directory->failWhen = [](const ServerSpec&) { return true; };
  // The counter already holds the builds of the first half, so the check below uses the
  // difference.
  const int before = directory->calls.load();
  // Uses a kind not asked for above, so that servers cached for fs cannot answer and the attempts
  // reach the directory.
  ServerSpec::Ptr lost = Spec("", "other", "", kCluster);
  try {
    controller->redirectServer(lost, kUri);
    ADD_FAILURE() << "no exception";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(e.details(), u"directory down");  // the first build's failure, unchanged
    EXPECT_EQ(e.getSubstParam().at(0), u"");
  }
  EXPECT_EQ(directory->calls.load() - before, 3);  // the cluster's build, then each central server
  EXPECT_TRUE(LockIsFree(*manager));
}

TEST_F(ServerControllerTest, ValidateGoesThroughFallbackSpecsWhenABuildThrows) {
  directory->rows = {{"fs", "g7", "", "ior-g7", 7}};
  // The build with the preferred mode throws, while the fallback spec has its mode dropped and
  // gets through. Together they make the two directory calls counted below.
  directory->failWhen = [](const ServerSpec& spec) { return spec.getGroupMode() != ServerSpec::GROUP_UNSPECIFIED; };
  ServerSpec::Ptr spec = Spec("", "fs", kCms1, kCluster);
  spec->setGroup(5);
  spec->setGroupMode(ServerSpec::GROUP_PREFERRED);
  SLogCapture capture;
  EXPECT_EQ(controller->validateServer(spec, kUri), u"g7");
  // The name comes back as the return value alone; validateServer does not write it into the spec.
  EXPECT_EQ(spec->getName(), u"");
  EXPECT_EQ(directory->calls.load(), 2);
  bool traced = false;
  for (const STraceRecord& r : capture.Traces())
    traced |= r.text.startsWith(u"validateServer(): exception caught when building cluster info for spec= ");
  EXPECT_TRUE(traced);
  // What the fallback build found is in the cache afterwards, so g7 now counts as valid.
  EXPECT_TRUE(controller->hasValidServer(Spec("g7", "fs", kCms1, kCluster)));
}

TEST_F(ServerControllerTest, TwoThreadsMissingOnOneSpecAskTheDirectoryOnce) {
  // Keeps the first build running long enough for the second thread to miss as well. Without the
  // delay the second could simply find a filled cache, and the test would show nothing.
  directory->delay = std::chrono::milliseconds(100);
  std::promise<void> go;
  // Both threads wait on this one future, so that they start their lookups at nearly the same
  // time.
  std::shared_future<void> start = go.get_future().share();
  std::vector<std::future<SWCharString>> answers;
  for (int i = 0; i < 2; ++i)
    answers.push_back(std::async(std::launch::async, [&, start] {
      start.wait();
      ServerSpec::Ptr spec = Spec("", "fs", kCms1, kCluster);
      return controller->getYORVFactoryIOR(spec, kUri);
    }));
  go.set_value();
  for (auto& answer : answers) EXPECT_TRUE(answer.get().startsWith(u"ior-s"));
  // The thread that comes second has to find the first one's result instead of building again, or
  // the count would be 2.
  EXPECT_EQ(directory->calls.load(), 1);
}

TEST_F(ServerControllerTest, AnEscalationUnderTheCallersReadLockThrowsAndBuildsNothing) {
  // This thread holds a read lock and a build needs the write lock. Waiting for it would mean
  // waiting for itself, so the controller has to throw before it asks the directory.
  manager->lock();
  try {
    ServerSpec::Ptr spec = Spec("", "fs", kCms1, kCluster);
    controller->getYORVFactoryIOR(spec, kUri);
    ADD_FAILURE() << "no exception";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(e.errCode(), ZEPFrameworkException::NOT_RECOVERABLE);
  }
  EXPECT_EQ(directory->calls.load(), 0);
  // Matches the one lock() above. The failed escalation must leave the caller's hold as it was, or
  // the check on the next line would find the lock still taken.
  manager->releaseLock();
  EXPECT_TRUE(LockIsFree(*manager));

  manager->lockModify();  // a write holder may call in: read and escalation only count
  ServerSpec::Ptr spec = Spec("", "fs", kCms1, kCluster);
  EXPECT_TRUE(controller->getYORVFactoryIOR(spec, kUri).startsWith(u"ior-s"));
  manager->releaseLock();
  EXPECT_TRUE(LockIsFree(*manager));
}

// Criteria that do not parse find nothing; no rebuild can change that, so
// the miss is answered from the cache: the caller's read lock would make an
// escalation throw code 17, and the directory is never asked.
TEST_F(ServerControllerTest, CriteriaThatDoNotParseAreAnsweredFromTheCache) {
  const auto unparsable = [] {
    ServerSpec::Ptr spec = Spec("", "fs", kCms1, kCluster);
    // A property name without a comparison does not parse; the counterpart at the end of the test,
    // SI_NAME = s2, does.
    spec->setCriteria(u"SI_NAME");
    return spec;
  };
  struct Case {
    const char* what;
    std::function<void()> call;
    ZEPFrameworkException::ErrorCodes code;
  } cases[] = {
      {"getYORVFactoryIOR",
       [&] {
         ServerSpec::Ptr spec = unparsable();
         controller->getYORVFactoryIOR(spec, kUri);
       },
       ZEPFrameworkException::NOT_FOUND},
      {"validateServer", [&] { controller->validateServer(unparsable(), kUri); }, ZEPFrameworkException::NO_SERVER},
      {"redirectServer",
       [&] {
         ServerSpec::Ptr spec = unparsable();
         controller->redirectServer(spec, kUri);
       },
       ZEPFrameworkException::SERVICE_HOSTS_DOWN},
  };
  SLogCapture quiet;
  manager->lock();
  for (const Case& c : cases) {
    // Three calls with five lookups each make 15 misses, after which the directory's count still
    // has to be 0. Repeating them shows that an earlier miss does not make a later one build.
    for (int lookup = 0; lookup < 5; ++lookup) {
      SCOPED_TRACE(std::string(c.what) + " #" + std::to_string(lookup));
      try {
        c.call();
        ADD_FAILURE() << "no exception";
      } catch (const ZEPFrameworkException& e) {
        EXPECT_EQ(e.errCode(), c.code);
      }
    }
  }
  manager->releaseLock();
  EXPECT_EQ(directory->calls.load(), 0);
  EXPECT_TRUE(LockIsFree(*manager));

  // The same lookups with criteria that parse do build the cache.
  ServerSpec::Ptr parsable = Spec("", "fs", kCms1, kCluster);
  // The criterion admits s2 alone, so the exact reference can be expected here and not just its
  // beginning.
  parsable->setCriteria(u"SI_NAME = s2");
  EXPECT_EQ(controller->getYORVFactoryIOR(parsable, kUri), u"ior-s2");
  EXPECT_EQ(directory->calls.load(), 1);
}

TEST_F(ServerControllerTest, ManageCacheGoesOnAfterAThrowPingServersStops) {
  std::vector<std::string> log;
  for (const char* kind : {"a", "b", "c"}) {
    auto handler = CSmartRefCountPtr<ScriptedHandler>(new ScriptedHandler(kind, &log));
    // Only the middle handler throws, so c tells the two rounds apart: it still runs in
    // manageCache, but pingServers ends at b.
    handler->throwInRounds = std::string(kind) == "b";
    controller->registerHandler(ZepTest::Wide(kind), handler);
  }
  SLogCapture capture;
  controller->manageCache();
  EXPECT_EQ(log, (std::vector<std::string>{"manageCache a", "manageCache b", "manageCache c"}));
  // The handler's exception is swallowed and reported once, without its own text "handler failed".
  EXPECT_EQ(frameworktest::Reports(capture),
            (std::vector<frameworktest::Report>{{"ServerController", "false", "manageCache(): unknown exception"}}));
  log.clear();
  EXPECT_THROW(controller->pingServers(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"pingServers a", "pingServers b"}));
  EXPECT_TRUE(LockIsFree(*manager));
}

// Its operations run on the ORB's threads while the test waits on its own, so the list is guarded
// by a mutex and arrivals are signalled.
class CountingPinger : public POA_PingerEx {
 public:
  // The skeleton declares this operation abstract, so it needs a body. A ping that arrived this
  // way would not be counted.
  void Ping(CORBA::Long) override {}
  void PingEx(const SeqSessionIds& ids) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::string line;
    // The ids are joined without a separator, so a call adds one entry however many sessions it
    // names.
    for (CORBA::ULong i = 0; i < ids.length(); ++i) line += ZepTest::Narrow(SZEPString::FromWire(ids[i]));
    m_pings.push_back(line);
    m_changed.notify_all();
  }
  std::vector<std::string> waitForPings(size_t count) {
    std::unique_lock<std::mutex> guard(m_mutex);
    // The predicate covers a ping that arrived before the wait began as well as spurious wakeups.
    // After 5 s the list is returned as it is, so a missing ping fails the comparison instead of
    // hanging the test.
    m_changed.wait_for(guard, std::chrono::seconds(5), [&] { return m_pings.size() >= count; });
    return m_pings;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_pings;
};

TEST_F(ServerControllerTest, PingSendsOnlyToAKnownReachablePinger) {
  CORBA::ORB_ptr orb = ZepTest::TestOrb();
  CORBA::Object_var rootObject = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var root = PortableServer::POA::_narrow(rootObject);
  PortableServer::POAManager_var poaManager = root->the_POAManager();
  // A POA manager starts out holding requests, so without this the ping would not reach the
  // servant.
  poaManager->activate();
  CountingPinger pinger;
  PortableServer::ObjectId_var id = root->activate_object(&pinger);
  CORBA::Object_var object = root->id_to_reference(id.in());
  CORBA::String_var ior = orb->object_to_string(object);
  const ZepTest::RefusingLoopbackPort refusing;
  // A well-formed reference to a port that refuses connections, so the failure comes with the call
  // and not with the parsing.
  const std::string unreachable = "corbaloc::" + refusing.address() + "/Pinger";
  QBSet::BagSet records{CMSRecord(kCms1, kCluster, ior.in()), CMSRecord(kCms2, kCluster, unreachable)};
  controller->addCMSServers(records);

  SeqSessionIds none;
  SeqSessionIds ids;
  ids.length(1);
  ids[0] = SZEPString(std::u16string_view(u"s1")).wchar();
  SLogCapture capture;
  // Four pings and one delivery: the first has no ids, the second names a CMS that was not filed,
  // and the third cannot be reached. The good one comes last, so a ping wrongly sent to this
  // servant earlier would stand in its list too.
  controller->ping(ZepTest::Wide(kCms1), none);
  controller->ping(u"127.0.0.9:6409", ids);
  controller->ping(ZepTest::Wide(kCms2), ids);
  controller->ping(ZepTest::Wide(kCms1), ids);
  EXPECT_EQ(pinger.waitForPings(1), std::vector<std::string>{"s1"});
  std::vector<std::string> traced;
  for (const STraceRecord& r : capture.Traces())
    if (r.text.startsWith(u"ping(): ")) traced.push_back(ZepTest::Narrow(r.text));
  // The unreachable CMS leaves a trace line, while the two pings that were skipped leave none.
  EXPECT_EQ(traced, std::vector<std::string>{"ping(): catch exception when pinging CMS = " + kCms2});
  // The servant lives on the stack, so the POA has to give it up before the function ends.
  root->deactivate_object(id.in());
  EXPECT_TRUE(LockIsFree(*manager));
}

}  // namespace
