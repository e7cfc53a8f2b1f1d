// Eight threads resolve specs while another invalidates, clears and ages the
// cache, and the directory rebuilds slowly: every answer is a server of the
// table, the run never stalls, and the cache ends up whole.
#include <zepframework/servercontroller.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/stime.h>
#include <support/orbfixture.h>
#include <support/testservicemgr.h>

#include "servercontrollertest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace servercontrollertest;

namespace {

constexpr int kServers = 20;
constexpr int kResolvers = 8;
constexpr int kLookupsPerResolver = 300;
constexpr int kChanges = 150;  // at least; resolvers and changes overlap until both made theirs
// A deadlock shows as no lookup and no change for this long.
constexpr std::chrono::seconds kStallBound{30};

std::string ServerName(int i) { return "s" + std::to_string(i); }

TEST(ServerControllerConcurrency, ResolversMeetInvalidationClearingAndAgeing) {
  SLogCapture quiet(SLogSwitches{});
  CSmartRefCountPtr<ZepTest::TestServiceMgr> manager(new ZepTest::TestServiceMgr(ZepTest::TestOrb()));
  ZepTest::ScopedServiceMgr installed(manager);
  ServerController::Ptr controller(new ServerController(manager.get()));
  TableDirectory::Ptr directory(new TableDirectory());
  directory->delay = std::chrono::milliseconds(2);
  std::set<std::string> iors;
  for (int i = 0; i < kServers; ++i) {
    directory->rows.push_back({"fs", ServerName(i), "", "ior-" + ServerName(i)});
    iors.insert("ior-" + ServerName(i));
  }
  controller->setDirectory(directory);
  STime::SetTickCountForTesting(1000);

  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::atomic<int> running{kResolvers};
  std::atomic<int> changes{0};
  std::atomic<int> progress{0};  // lookups and changes made
  std::vector<std::future<void>> threads;
  for (int t = 0; t < kResolvers; ++t) {
    threads.push_back(std::async(std::launch::async, [&, t] {
      for (int i = 0; (i < kLookupsPerResolver || changes < kChanges) && !stop; ++i, ++progress) {
        ServerSpec::Ptr spec = Spec(i % 5 == 0 ? ServerName((t + i) % kServers) : "", "fs", "127.0.0.1:6401", "c1");
        try {
          if (t % 2 == 0) {
            if (iors.count(ZepTest::Narrow(controller->getYORVFactoryIOR(spec, u"uri"))) == 0) ++wrong;
          } else if (iors.count("ior-" + ZepTest::Narrow(controller->validateServer(spec, u"uri"))) == 0) {
            ++wrong;
          }
        } catch (const ZEPFrameworkException& e) {
          // A named server cleared or failed since the last build: code 2 or 9 only.
          if (e.errCode() != ZEPFrameworkException::NOT_FOUND && e.errCode() != ZEPFrameworkException::NO_SERVER)
            ++wrong;
        }
      }
      --running;
    }));
  }
  threads.push_back(std::async(std::launch::async, [&] {
    for (int i = 0; (i < kChanges || running > 0) && !stop; ++i, ++changes, ++progress) {
      ServerSpec::Ptr spec = Spec(ServerName(i % kServers), "fs", "127.0.0.1:6401", "c1");
      switch (i % 3) {
        case 0: controller->invalidateServer(spec); break;
        case 1: controller->clearServerInfo(spec); break;
        default:
          STime::SetTickCountForTesting(1000 + 61000 * (i + 1));
          controller->manageCache();
      }
    }
  }));
  for (auto& thread : threads) {
    int seen = progress;
    auto moved = std::chrono::steady_clock::now();
    while (thread.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      const auto now = std::chrono::steady_clock::now();
      if (progress != seen) {
        seen = progress;
        moved = now;
      } else if (now - moved > kStallBound) {
        stop = true;
        ADD_FAILURE() << "no lookup and no change for " << kStallBound.count() << " s";
        std::abort();  // a deadlock would otherwise hang the binary
      }
    }
  }
  STime::ResetTickCountForTesting();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(directory->calls.load(), kServers) << "the cache was rebuilt while the resolvers ran";

  controller->clearServerInfo(Spec("", "fs", "127.0.0.1:6401", "c1"));
  ServerSpec::Ptr any = Spec("", "fs", "127.0.0.1:6401", "c1");
  controller->getYORVFactoryIOR(any, u"uri");
  std::set<std::string> found;
  for (int i = 0; i < kServers; ++i) {
    ServerSpec::Ptr named = Spec(ServerName(i), "fs", "127.0.0.1:6401", "c1");
    found.insert(ZepTest::Narrow(controller->getYORVFactoryIOR(named, u"uri")));
  }
  EXPECT_EQ(found, iors);
}

}  // namespace
