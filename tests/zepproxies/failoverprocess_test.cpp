// Client threads call through failover proxies, some through a proxy of
// their own and some through one they share, while the two store servers are
// killed by their PIDs and restarted (each restart written into the stand-in
// CMS's table): one after the other, then both at once. Reads check their
// answer against their argument; writes go into the ledger the servers
// share. A watchdog fails the run when a call hangs. A call that finds the
// service without a stub (dead, or suspended until it is re-validated)
// reports "stub != NULL" and re-validation from suspended reports
// "m_state == INVALID"; no other assertion report is right.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dunlib/logcapture.h>
#include <support/orbfixture.h>
#include <support/widetext.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "storeservers.h"

namespace {

using proxytest::StoreHelper;
using proxytest::StoreServers;
using Zeplibhelper400::InfoStoreEx4Proxy;
using Zeplibhelper400::ManagedService;
using Zeplibhelper400::ZEPFrameworkException;
using Clock = std::chrono::steady_clock;

// A call that takes longer than this hangs.
constexpr std::chrono::seconds kCallBound{10};
// A write waits this long on the server after it wrote its ledger line, so
// that kills often land between the write and the answer.
constexpr CORBA::Long kWritePauseMs = 20;

struct Tally {
  std::mutex lock;
  int successes = 0;
  std::map<int, int> failuresByCode;
  std::vector<std::string> wrong;             // calls that ended any other way
  std::set<std::string> writesDone;           // answered
  std::set<std::string> writesTried;          // every write
  std::set<std::string> writesMaybeCompleted;  // a failure on the way completed maybe

  void Wrong(const std::string& what) {
    std::lock_guard<std::mutex> guard(lock);
    wrong.push_back(what);
  }
};

// One client thread: reads and writes in turn until stopped.
class Client {
 public:
  Client(int id, InfoStoreEx4Proxy& proxy, Tally& tally, std::atomic<int>& ended)
      : m_id(id), m_proxy(proxy), m_tally(tally), m_ended(ended) {}

  void Run(const std::atomic<bool>& stop) {
    for (int call = 0; !stop; ++call) {
      const std::string name = "c" + std::to_string(m_id) + "-" + std::to_string(call);
      m_callStart = Clock::now().time_since_epoch().count();
      const int maybeBefore = StoreHelper::MaybeCompleted();
      const bool write = call % 2 == 1;
      if (write) {
        std::lock_guard<std::mutex> guard(m_tally.lock);
        m_tally.writesTried.insert(name);
      }
      bool answered = false;
      try {
        answered = write ? Write(name) : Read(name, call);
      } catch (const ZEPFrameworkException& e) {
        std::lock_guard<std::mutex> guard(m_tally.lock);
        ++m_tally.failuresByCode[e.errCode()];
        if (e.errCode() != 15 && e.errCode() != 16) m_tally.wrong.push_back(name + ": code " + std::to_string(e.errCode()));
      } catch (const CORBA::Exception& e) {
        m_tally.Wrong(name + ": passed through " + e._name());
      }
      m_callStart = 0;
      std::lock_guard<std::mutex> guard(m_tally.lock);
      if (answered) {
        ++m_tally.successes;
        if (write) m_tally.writesDone.insert(name);
      }
      if (write && StoreHelper::MaybeCompleted() != maybeBefore) m_tally.writesMaybeCompleted.insert(name);
      ++m_ended;
    }
  }

  // When the current call started (steady clock ticks); 0 between calls.
  int64_t callStart() const { return m_callStart; }

 private:
  bool Read(const std::string& name, int call) {
    const std::wstring text(name.begin(), name.end());
    ZEP_ZEPi_InfoWireObjects3_var objects;
    ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
    const CORBA::Long flags = m_id * 100000 + call;
    const CORBA::Long answer = m_proxy.queryEx3(flags, 0, text.c_str(), objects.out(), iterator.out());
    const bool right = answer == flags && objects->length() == 1 && objects[0].uid == static_cast<CORBA::ULong>(flags) &&
                       std::wstring(objects[0].name.in()) == text &&
                       StoreServers::IndexOf(proxytest::AnsweredBy(objects.in())) >= 0;
    if (!right) m_tally.Wrong(name + ": wrong answer");
    return right;
  }
  bool Write(const std::string& name) {
    ZEP_ZEPi_InfoWireObjects3 objects(1);
    objects.length(1);
    objects[0].name = std::wstring(name.begin(), name.end()).c_str();
    ZEP_ZEPi_InfoWireObjects3_var committed;
    const CORBA::Long count = m_proxy.commitEx3(0, kWritePauseMs, objects, committed.out());
    const bool right = count == 1 && committed->length() == 1 &&
                       std::wstring(committed[0].name.in()) == std::wstring(name.begin(), name.end());
    if (!right) m_tally.Wrong(name + ": wrong commit answer");
    return right;
  }

  const int m_id;
  InfoStoreEx4Proxy& m_proxy;
  Tally& m_tally;
  std::atomic<int>& m_ended;
  std::atomic<int64_t> m_callStart{0};
};

// Client threads over one managed service: the first `shared` of them call
// through one proxy, each other through its own. A watchdog ends the process
// when a call takes longer than kCallBound.
class Clients {
 public:
  Clients(const ManagedService::Ptr& service, int count, int shared) : m_shared(service) {
    for (int i = 0; i < count; ++i) {
      InfoStoreEx4Proxy* proxy = &m_shared;
      if (i >= shared) proxy = m_own.emplace_back(std::make_unique<InfoStoreEx4Proxy>(service)).get();
      m_clients.push_back(std::make_unique<Client>(i, *proxy, tally, m_ended));
    }
    for (auto& client : m_clients) m_threads.emplace_back([this, &client] { client->Run(m_stop); });
    m_watchdog = std::thread([this] { Watch(); });
  }
  ~Clients() { Stop(); }

  // Waits until `more` further calls ended; false when they did not within the bound.
  bool WaitForCalls(int more, std::chrono::seconds bound = kCallBound) {
    const int target = m_ended + more;
    const Clock::time_point deadline = Clock::now() + bound;
    while (m_ended < target) {
      if (Clock::now() > deadline) return false;
      std::unique_lock<std::mutex> lock(m_watchLock);
      m_progress.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
  }

  void Stop() {
    if (m_stop.exchange(true)) return;
    for (std::thread& thread : m_threads) thread.join();
    {
      std::lock_guard<std::mutex> lock(m_watchLock);
      m_watchStop = true;
    }
    m_progress.notify_all();
    m_watchdog.join();
  }

  Tally tally;

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(m_watchLock);
    while (!m_progress.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_watchStop; })) {
      const int64_t now = Clock::now().time_since_epoch().count();
      for (const auto& client : m_clients) {
        const int64_t start = client->callStart();
        if (start == 0 || Clock::duration(now - start) < kCallBound) continue;
        std::cerr << "a call through a failover proxy hangs" << std::endl;
        std::abort();  // the servers end with the test's process (their input closes)
      }
    }
  }

  InfoStoreEx4Proxy m_shared;
  std::vector<std::unique_ptr<InfoStoreEx4Proxy>> m_own;
  std::vector<std::unique_ptr<Client>> m_clients;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_ended{0};
  std::vector<std::thread> m_threads;
  std::mutex m_watchLock;
  std::condition_variable m_progress;
  bool m_watchStop = false;
  std::thread m_watchdog;
};

// name -> ledger lines of it
std::map<std::string, int> ReadLedger(const std::string& path) {
  std::map<std::string, int> lines;
  std::ifstream in(path);
  std::string name, server;
  while (in >> name >> server) ++lines[name];
  return lines;
}

// Calls under a sanitizer are many times slower; the run then makes fewer.
int CallsPerPhase() { return std::getenv("TSAN_OPTIONS") || std::getenv("ASAN_OPTIONS") ? 15 : 60; }

// expression -> reports of it
std::map<std::string, int> AssertionsByExpression(const Dunlib400::SLogCapture& capture) {
  std::map<std::string, int> counts;
  for (const Dunlib400::SAssertRecord& report : capture.Assertions()) ++counts[ZepTest::Narrow(report.expression)];
  return counts;
}

TEST(FailoverProcess, CallsSucceedOrFailCleanlyWhileServersRestart) {
  const Dunlib400::SLogCapture capture(Dunlib400::SLogSwitches{});
  StoreServers servers("failoverprocess_test");
  ASSERT_EQ("", servers.error());
  proxytest::StoreManager manager(ZepTest::TestOrb());
  const ManagedService::Ptr service = manager.NewService(servers.cmsName());
  ASSERT_TRUE(service);

  const int perPhase = CallsPerPhase();
  Clients clients(service, 6, 2);
  ASSERT_TRUE(clients.WaitForCalls(perPhase));
  const std::vector<std::vector<int>> rounds = {{0}, {1}, {0, 1}};
  for (const std::vector<int>& killed : rounds) {
    for (int i : killed) servers.Kill(i);
    EXPECT_TRUE(clients.WaitForCalls(perPhase));
    for (int i : killed) servers.Restart(i);
    EXPECT_TRUE(clients.WaitForCalls(perPhase));
  }
  // After the last restart the service answers again.
  int successes;
  {
    std::lock_guard<std::mutex> guard(clients.tally.lock);
    successes = clients.tally.successes;
  }
  EXPECT_TRUE(clients.WaitForCalls(perPhase));
  clients.Stop();

  const Tally& tally = clients.tally;
  EXPECT_GT(tally.successes, successes) << "no call succeeded after the last restart";
  EXPECT_TRUE(tally.wrong.empty()) << tally.wrong.size() << " calls went wrong, the first: " << tally.wrong.front();
  const std::map<std::string, int> ledger = ReadLedger(servers.ledger());
  for (const std::string& name : tally.writesDone) EXPECT_GE(ledger.count(name), 1u) << name << " is not in the ledger";
  int twice = 0;
  for (const auto& [name, lines] : ledger) {
    EXPECT_EQ(tally.writesTried.count(name), 1u) << name << " was never written";
    if (lines < 2) continue;
    ++twice;
    EXPECT_EQ(tally.writesMaybeCompleted.count(name), 1u) << name << " ran twice without a COMPLETED_MAYBE";
  }
  const auto failures = [&tally](int code) {
    const auto found = tally.failuresByCode.find(code);
    return found == tally.failuresByCode.end() ? 0 : found->second;
  };
  std::map<std::string, int> assertions = AssertionsByExpression(capture);
  const int noStub = assertions["stub != NULL"];
  const int fromSuspended = assertions["m_state == INVALID"];
  assertions.erase("stub != NULL");
  assertions.erase("m_state == INVALID");
  EXPECT_TRUE(assertions.empty()) << "reported: " << assertions.begin()->first;
  std::cout << "calls: " << tally.successes << " right, " << failures(15) << " code 15, " << failures(16)
            << " code 16; writes: " << tally.writesTried.size() << " tried, " << tally.writesDone.size() << " answered, "
            << tally.writesMaybeCompleted.size() << " met COMPLETED_MAYBE, " << twice
            << " ran twice after COMPLETED_MAYBE; assertions: " << noStub << " without a stub, " << fromSuspended
            << " re-validated from suspended" << std::endl;
  RecordProperty("ranTwiceAfterMaybe", twice);
}

}  // namespace
