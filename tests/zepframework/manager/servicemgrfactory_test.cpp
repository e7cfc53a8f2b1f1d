// The factory's use count: nested and surplus releases, reset, a failed
// start, and init, release and getServiceMgr racing.

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/registrystore.h>
#include <orb/orbinit.h>
#include <zepframework/servicemgrfactory.h>

#include "../frameworktest.h"
#include "support/testservicemgr.h"

using Zeplibhelper400::ServiceMgrFactory;
using Zeplibhelper400::ServiceMgrFactoryTesting;

namespace {

// Atomic because the racing test makes and destroys managers on several threads at once.
std::atomic<int> g_made{0};
std::atomic<int> g_destroyed{0};

class CountedManager : public ZepTest::TestServiceMgr {
 public:
  CountedManager() { ++g_made; }

 protected:
  ~CountedManager() override { ++g_destroyed; }
};

Zeplibhelper400::ServiceMgr* MakeCounted() { return new CountedManager; }
// Fails as an exhausted heap would, before any object exists, so neither counter moves.
Zeplibhelper400::ServiceMgr* MakeNone() { throw std::bad_alloc(); }

const frameworktest::Report kNullAtRelease{"ServiceMgrFactory", "(s_svcMgr != NULL)",
                                           "s_svcMgr shouldn't be null when release"};
const frameworktest::Report kNullAtGet{"ServiceMgrFactory", "s_svcMgr!= NULL",
                                       "ServiceMgrFactory::Init must be called before use getServiceMgr()"};

class ServiceMgrFactoryTest : public testing::Test {
 protected:
  // The library's ORB, on loopback; every manager takes it.
  static void SetUpTestSuite() {
    Dunlib400::SRegistry::UseInMemoryStoreForTesting();
    const char* argv[] = {"test", "-ORBendPoint", "giop:tcp:127.0.0.1:"};
    int argc = 3;
    CORBA::ORB_var orb = CORBA_ORB_init(argc, const_cast<char**>(argv));
  }
  void SetUp() override {
    // The maker outlives a test, and some tests swap in MakeNone, so it is put back each time.
    // Zeroed counters let the tests compare against absolute numbers.
    ServiceMgrFactoryTesting::setMaker(MakeCounted);
    g_made = 0;
    g_destroyed = 0;
  }
  // The factory's state is shared by the whole process: a test that leaves a use behind would
  // change what the next one sees.
  void TearDown() override { EXPECT_EQ(ServiceMgrFactoryTesting::initCount(), 0); }
};

// Three inits make one manager and a count of 3. Two releases bring it to 1 with the manager still
// alive, and the third destroys it.
TEST_F(ServiceMgrFactoryTest, TheLastOfNestedReleasesDropsTheManager) {
  for (int i = 0; i < 3; ++i) ServiceMgrFactory::init();
  EXPECT_EQ(ServiceMgrFactoryTesting::initCount(), 3);
  EXPECT_EQ(g_made, 1);
  ServiceMgrFactory::release();
  ServiceMgrFactory::release();
  EXPECT_TRUE(ServiceMgrFactory::getServiceMgr());
  EXPECT_EQ(g_destroyed, 0);
  ServiceMgrFactory::release();
  EXPECT_EQ(g_destroyed, 1);
  Dunlib400::SLogCapture capture;
  EXPECT_FALSE(ServiceMgrFactory::getServiceMgr());
  EXPECT_EQ(frameworktest::Reports(capture), std::vector<frameworktest::Report>{kNullAtGet});
  {
    // The scoped object takes a use when made and gives it back when destroyed. Starting again
    // from zero makes a second manager, so both counters end at 2.
    Zeplibhelper400::ServiceMgrFactoryInit scoped;
    EXPECT_TRUE(ServiceMgrFactory::getServiceMgr());
    EXPECT_EQ(g_made, 2);
  }
  EXPECT_EQ(g_destroyed, 2);
}

TEST_F(ServiceMgrFactoryTest, ASurplusReleaseIsReportedAndCountsNothing) {
  Dunlib400::SLogCapture capture;
  ServiceMgrFactory::release();
  EXPECT_EQ(frameworktest::Reports(capture), std::vector<frameworktest::Report>{kNullAtRelease});
  // The count must stop at zero. Had it gone to -1, the two inits below would end at 1 instead of
  // 2.
  EXPECT_EQ(ServiceMgrFactoryTesting::initCount(), 0);
  ServiceMgrFactory::init();
  ServiceMgrFactory::init();
  EXPECT_EQ(g_made, 1);
  EXPECT_EQ(ServiceMgrFactoryTesting::initCount(), 2);
  ServiceMgrFactory::release();
  ServiceMgrFactory::release();
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(ServiceMgrFactoryTest, ResetForgetsTheManagerAndKeepsTheCount) {
  ServiceMgrFactory::init();
  // This second reference keeps the object alive for the rest of the test, whatever the factory
  // does with its own.
  Dunlib400::CSmartRefCountPtr<Zeplibhelper400::IServiceMgr> held = ServiceMgrFactory::getServiceMgr();
  ServiceMgrFactory::reset();
  {
    Dunlib400::SLogCapture capture;
    EXPECT_FALSE(ServiceMgrFactory::getServiceMgr());
    EXPECT_EQ(ServiceMgrFactoryTesting::initCount(), 1);
    // With a count of 1 but no manager, this release reports and still uses up the count. The init
    // below therefore starts from zero, and a single release is enough to destroy the new manager.
    ServiceMgrFactory::release();
    EXPECT_EQ(frameworktest::Reports(capture), (std::vector<frameworktest::Report>{kNullAtGet, kNullAtRelease}));
  }
  EXPECT_EQ(g_destroyed, 0);  // the reference reset forgot is the one the factory held
  ServiceMgrFactory::init();  // a fresh start
  EXPECT_EQ(g_made, 2);
  ServiceMgrFactory::release();
  EXPECT_EQ(g_destroyed, 1);
  // Must come before held.reset(): it calls through held, whose own reference keeps the object
  // valid until the next line drops the last one.
  held->release();  // the forgotten reference
  held.reset();
  EXPECT_EQ(g_destroyed, 2);
}

TEST_F(ServiceMgrFactoryTest, AManagerThatCannotBeMadeLeavesNothing) {
  ServiceMgrFactoryTesting::setMaker(MakeNone);
  Dunlib400::SLogCapture capture;
  // The maker's bad_alloc must not escape from init; it turns into a report, and the count stays
  // at zero.
  ServiceMgrFactory::init();
  EXPECT_EQ(ServiceMgrFactoryTesting::initCount(), 0);
  EXPECT_FALSE(ServiceMgrFactory::getServiceMgr());
  const std::vector<frameworktest::Report> reports = frameworktest::Reports(capture);
  ASSERT_FALSE(reports.empty());
  // Only the first report is compared, because getServiceMgr adds one of its own for the absent
  // manager.
  EXPECT_EQ(reports.front(), (frameworktest::Report{"ServiceMgrFactory", "false", "Out of memory"}));
}

// The guard has to remember that its own start failed. If its destructor released regardless, the
// count would go from 1 to 0 and the other user's manager would be destroyed.
TEST_F(ServiceMgrFactoryTest, AGuardWhoseStartFailedLeavesAnotherUsersCount) {
  ServiceMgrFactoryTesting::setMaker(MakeNone);
  {
    Dunlib400::SLogCapture capture;
    Zeplibhelper400::ServiceMgrFactoryInit failed;
    ServiceMgrFactoryTesting::setMaker(MakeCounted);
    ServiceMgrFactory::init();  // another user's start succeeds meanwhile
  }
  EXPECT_EQ(ServiceMgrFactoryTesting::initCount(), 1);
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_TRUE(ServiceMgrFactory::getServiceMgr());
  ServiceMgrFactory::release();
  EXPECT_EQ(g_destroyed, 1);
}

// Eight threads run 300 rounds each, 2400 balanced pairs of init and release, so the count can
// fall to zero and rise again at any moment.
TEST_F(ServiceMgrFactoryTest, RacingUsersAlwaysFindALiveManager) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<int> missing{0};
  std::vector<std::thread> users;
  for (int t = 0; t < kThreads; ++t) {
    users.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        ServiceMgrFactory::init();
        // This thread's use holds the manager: it is there and not being freed.
        Dunlib400::CSmartRefCountPtr<Zeplibhelper400::IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
        if (!manager) ++missing;
        // The reference goes before the use does, so when the count reaches zero no thread still
        // keeps the manager alive from outside the factory.
        manager.reset();
        ServiceMgrFactory::release();
      }
    });
  }
  // The threads use locals of this test by reference, and the counters are final only once all
  // have ended.
  for (std::thread& user : users) user.join();
  EXPECT_EQ(missing, 0);
  // How many managers are made depends on how the threads overlap: one if some use is always open,
  // more each time the count touches zero. Only the balance with g_destroyed is fixed.
  EXPECT_GE(g_made, 1);
  EXPECT_EQ(g_made, g_destroyed);
}

}  // namespace
