// The fail-over soak over real processes: three demo servers of one kind
// and two stand-in CMSs of one cluster (each filed in the other's table),
// eight threads calling queryEx3 through InfoStoreEx4Proxy, each on a
// managed service of its own under one logged-on session, and a driver with
// a fixed seed that every 2-5 s kills, stops (SIGSTOP), resumes or restarts
// (at a new address) a server, and every 10-25 s kills or restarts the first
// CMS. Call time-out T = 30 s, the smallest the settings allow.
//
//   failover_soak [--seconds 60] [--seed 34] [--probe-ms 3000] [--threads 8]
//
// It prints the run's figures (soaktally.h) and exits 0 when no call was
// lost, none ran over its bound and no code 16 came while a live server and
// a live CMS were known.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dunlib/logger.h>
#include <dunlib/registry.h>
#include <dunlib/szepstring.h>
#include <zep_i_proxy.h>
#include <zepframework/abstractstubhelper.h>
#include <zepframework/kvrregistry.h>
#include <zepframework/servicemgrfactory.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "soaktally.h"
#include "support/freeport.h"
#include "support/managedlogon.h"
#include "support/standincluster.h"

namespace {

using namespace Zeplibhelper400;
using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
using ZepSoak::Cause;
using ZepSoak::Clock;

// Serves both as the ConnectionTimeout setting and as the tally's T, so the calls and the bounds
// they are judged by use the same value.
constexpr uint32_t kCallTimeoutMs = 30000;
const std::wstring kQuery = L"SELECT SI_ID, SI_NAME, SI_DESCRIPTION FROM KX_INFOOBJECTS";
const std::vector<std::string> kServers = {"soak.A", "soak.B", "soak.C"};

struct Options {
  int seconds = 60;
  uint32_t seed = 34;
  uint32_t probeMs = 3000;
  int threads = 8;
};

// Reads flag and value pairs. strtol gives 0 for text that is not a number, so that is refused
// along with 0 and negative values. A flag without a value makes argc even: with --seed alone argc
// is 2, the loop is skipped and the check after it returns nothing.
std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const long value = std::strtol(argv[i + 1], nullptr, 10);
    if (value <= 0) return std::nullopt;
    if (name == "--seconds")
      options.seconds = static_cast<int>(value);
    else if (name == "--seed")
      options.seed = static_cast<uint32_t>(value);
    else if (name == "--probe-ms")
      options.probeMs = static_cast<uint32_t>(value);
    else if (name == "--threads")
      options.threads = static_cast<int>(value);
    else
      return std::nullopt;
  }
  if (argc % 2 == 0) return std::nullopt;
  return options;
}

// What the stub helper saw of one call's failures, on the calling thread.
struct CallFailures {
  bool any = false;
  Cause first = Cause::NONE;
  Clock::time_point firstAt;
  int timeouts = 0;
};
// One per thread, so a caller's helper writes it and CallOnce reads it without a lock.
thread_local CallFailures t_failures;

// Treats every system exception as recoverable, and notes in t_failures what kind it was and when
// the first one came.
class SoakHelper : public AbstractStubHelperEx {
 public:
  using AbstractStubHelperEx::isRecoverable;
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override { return ZEP_ZEPi_InfoStoreEx4::_narrow(service); }
  void releaseStub(CORBA::Object_ptr&) override {}
  bool isRecoverable(const CORBA::SystemException& e) override {
    const bool silent = CORBA::TIMEOUT::_downcast(&e) != nullptr;
    // Only the first failure fixes the cause and the time; later ones can add to timeouts but
    // nothing else. A refused connect followed by a TIMEOUT leaves first at REFUSED and timeouts
    // at 1.
    if (!t_failures.any) t_failures = {true, silent ? Cause::SILENT : Cause::REFUSED, Clock::now(), 0};
    if (silent) ++t_failures.timeouts;
    return true;
  }
};

class SoakHelpers : public IManagedService::IHelperFactory {
 public:
  IManagedService::IStubHelper* createHelper() override { return new SoakHelper; }
};

// The processes and what the driver made of them.
class SoakCluster {
 public:
  enum State { RUNNING, STOPPED, DEAD };

  // Records the starting state at once, so the timeline has live counts before the first event.
  // The timeline is held by reference and must outlive this object.
  explicit SoakCluster(ZepSoak::Timeline& timeline)
      : m_cluster(kServers, 2), m_states(kServers.size(), RUNNING), m_timeline(timeline) {
    Record();
  }

  ZepTest::StandInCluster& cluster() { return m_cluster; }

  // One server event: a running server is killed or stopped, a stopped one
  // resumed or killed, a dead one restarted.
  void ActOnAServer(std::mt19937& random) {
    const size_t i = std::uniform_int_distribution<size_t>(0, kServers.size() - 1)(random);
    const bool either = std::bernoulli_distribution(0.5)(random);
    switch (m_states[i]) {
      case RUNNING:
        either ? m_cluster.server(i).Kill() : m_cluster.server(i).Pause();
        m_states[i] = either ? DEAD : STOPPED;
        ++m_events[either ? "kills" : "stops"];
        break;
      case STOPPED:
        either ? m_cluster.server(i).Kill() : m_cluster.server(i).Resume();
        // Resuming or killing a stopped server ends the wait of calls it held. The callers look
        // for this moment in the timeline to mark such calls heldByAStoppedServer.
        m_timeline.RecordRelease();
        m_states[i] = either ? DEAD : RUNNING;
        ++m_events[either ? "kills" : "resumes"];
        break;
      case DEAD:
        // If the restart fails the server stays DEAD, and a later event that picks it tries again.
        // The attempt is counted either way.
        if (m_cluster.RestartServer(i)) m_states[i] = RUNNING;
        ++m_events["restarts"];
        break;
    }
    Record();
  }

  // The first CMS is killed when up, restarted (at a new address) when down.
  void ActOnTheFirstCms() {
    // The second CMS is never touched, so no event takes away both. A failed restart leaves the
    // flag false, and the next CMS event tries again.
    if (m_firstCmsUp) {
      m_cluster.cms(0).Kill();
      m_firstCmsUp = false;
      ++m_events["CMS kills"];
    } else {
      m_firstCmsUp = m_cluster.RestartCms(0);
      ++m_events["CMS restarts"];
    }
    Record();
  }

  // Every server running and in the tables.
  void Calm() {
    // Resumes are recorded as releases here too, since callers are still running and may be held
    // by such a server. The first CMS is left as it is.
    for (size_t i = 0; i < kServers.size(); ++i) {
      if (m_states[i] == STOPPED) {
        m_cluster.server(i).Resume();
        m_timeline.RecordRelease();
      }
      if (m_states[i] == DEAD) m_cluster.RestartServer(i);
      m_states[i] = RUNNING;
    }
    Record();
  }

  // Reads what the processes wrote, so that no pipe fills.
  void Drain() {
    for (size_t i = 0; i < 2; ++i)
      while (m_cluster.cms(i).NextLine(std::chrono::milliseconds(0))) {
      }
    for (size_t i = 0; i < kServers.size(); ++i)
      while (m_cluster.server(i).NextLine(std::chrono::milliseconds(0))) {
      }
  }

  std::string Events() const {
    std::string text;
    for (const auto& [name, count] : m_events) text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count);
    return text;
  }

 private:
  // Only RUNNING servers count as live. With one server RUNNING, one STOPPED, one DEAD and the
  // first CMS down, it records 1 server and 1 CMS.
  void Record() {
    const int servers = static_cast<int>(std::count(m_states.begin(), m_states.end(), RUNNING));
    m_timeline.Record(servers, m_firstCmsUp ? 2 : 1);
  }

  ZepTest::StandInCluster m_cluster;
  std::vector<State> m_states;
  bool m_firstCmsUp = true;
  std::map<std::string, int> m_events;
  ZepSoak::Timeline& m_timeline;
};

// The store is switched before the first setting is written, and the settings are written before
// init, so the manager starts with this run's time-outs.
void StartManager(uint32_t probeMs) {
  Dunlib400::SRegistry::UseInMemoryStoreForTesting();
  KVRRegistry kvr(u"");
  const std::map<std::u16string, std::string> values = {{u"ConnectionTimeout", std::to_string(kCallTimeoutMs)},
                                                        {u"ProbeTimeout", std::to_string(probeMs)},
                                                        {u"IPv4Server", "false"},
                                                        {u"IPv6Server", "false"}};
  for (const auto& [name, value] : values)
    kvr.WriteValue(SWCharString(std::u16string_view(name)), ZepTest::Wide(value));
  ServiceMgrFactory::init();
}

// An empty result is wrong. Only the first row is checked, and the name of any of the three
// servers will do, because a fail-over may move the call from one to another.
bool RightAnswer(const ZEP_ZEPi_InfoWireObjects3& objects) {
  if (objects.length() == 0) return false;
  const Dunlib400::CSmartRefCountPtr<CWireObject> row(new CWireObject(Dunlib400::SAsciiString(objects[0].propBag.in())));
  SWCharString server;
  row->GetPropString(u"SI_SERVER_NAME", server);
  return std::find(kServers.begin(), kServers.end(), ZepTest::Narrow(server.view())) != kServers.end();
}

// One proxied call, as the tally records it.
ZepSoak::Call CallOnce(InfoStoreEx4Proxy& proxy, const ManagedService::Ptr& service) {
  ZepSoak::Call call;
  // Clears what the thread's previous call left, which would otherwise give this call an older
  // cause and start time.
  t_failures = {};
  const SWCharString cmsBefore = service->getCMS();
  call.start = Clock::now();
  try {
    ZEP_ZEPi_InfoWireObjects3_var objects;
    ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
    proxy.queryEx3(0, 0, kQuery.c_str(), objects.out(), iterator.out());
    call.right = RightAnswer(objects.in());
  } catch (const ZEPFrameworkException& e) {
    call.code = e.errCode();
  } catch (const CORBA::Exception& e) {
    call.code = -2;
    call.lostReason = e._name();
  } catch (const std::exception& e) {
    call.code = -2;
    call.lostReason = e.what();
  }
  call.end = Clock::now();
  call.timedOutStubCalls = t_failures.timeouts;
  // Only a call with code -1 that met a failure gets a cause and a fail-over time. A change of CMS
  // during the call outranks the first failure seen. If that failure came 40 ms into a call of 100
  // ms, failover is 60 ms.
  if (call.code == -1 && t_failures.any) {
    call.cause = service->getCMS() != cmsBefore ? Cause::CMS : t_failures.first;
    call.failover = call.end - t_failures.firstAt;
  }
  return call;
}

// The median keeps a single slow round from distorting the figure. It is the element at rounds / 2
// after sorting, the third of 5 or the eleventh of 20, so rounds must be at least 1.
template <class F>
double MedianMs(int rounds, F&& measured) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const Clock::time_point start = Clock::now();
    measured();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One call to a loopback port nobody listens on.
double RefusedConnectMs() {
  const CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  CORBA::ORB_var orb = manager->getORB();
  const std::string address = "corbaloc::127.0.0.1:" + std::to_string(ZepTest::FreeLoopbackPort()) + "/soak";
  // string_to_object only builds the reference; _non_existent makes the ORB connect. The system
  // exception is the expected outcome, and the delay until it comes is what is timed.
  return MedianMs(20, [&] {
    try {
      CORBA::Object_var object = orb->string_to_object(address.c_str());
      object->_non_existent();
    } catch (const CORBA::SystemException&) {
    }
  });
}

// Cuts the six-decimal text to six characters: 0.412345 becomes 0.4123 and 1234.567890 becomes
// 1234.5.
std::string Milliseconds(double ms) { return std::to_string(ms).substr(0, 6) + " ms"; }

// Starts the processes, the manager, the session, the services and the callers in that order,
// since the later steps need the earlier ones. This thread then drives the events until the time
// is up. Returns 1 when the setup fails or the tally does not pass.
int Run(const Options& options) {
  ZepSoak::Timeline timeline;
  SoakCluster processes(timeline);
  ZepTest::StandInCluster& cluster = processes.cluster();
  if (!cluster.error().empty()) {
    std::cerr << "failover_soak: " << cluster.error() << std::endl;
    return 1;
  }
  StartManager(options.probeMs);
  const CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  const std::optional<ZepTest::ManagedLogon> session =
      manager ? ZepTest::LogOnThroughManager(*manager, cluster.cms(0).name(), cluster.logon()) : std::nullopt;
  if (!session) {
    std::cerr << "failover_soak: no logon" << std::endl;
    return 1;
  }
  SoakHelpers helpers;
  const auto newService = [&] {
    ServerSpec::Ptr spec(new ServerSpec(u"", ZepTest::Wide(ZepTest::StandInCluster::kKind),
                                        ZepTest::Wide(cluster.cms(0).name())));
    return manager->getManagedService(IManagedService::NEW_ID, NativeChar_Services::ZEPi_IInfoStore, spec,
                                      session->uri, session->token, helpers);
  };
  std::vector<ManagedService::Ptr> services;
  for (int i = 0; i < options.threads; ++i) services.push_back(newService());
  // Timed before the callers and the driver start, so their load is not in the figure.
  const double refusedMs = RefusedConnectMs();

  ZepSoak::Tally tally(std::chrono::milliseconds(kCallTimeoutMs), std::chrono::milliseconds(options.probeMs));
  std::atomic<bool> stop{false};
  std::mutex pacing;
  std::condition_variable paced;
  std::vector<std::thread> callers;
  for (const ManagedService::Ptr& service : services)
    callers.emplace_back([&, service] {
      InfoStoreEx4Proxy proxy(service);
      while (!stop) {
        ZepSoak::Call call = CallOnce(proxy, service);
        call.heldByAStoppedServer = timeline.ReleaseDuring(call.start, call.end);
        // Code 16 is a fair answer when nothing was live during the call, so the tally is told
        // whether that was so.
        tally.Add(call, call.code == 16 && timeline.NoneLiveDuring(call.start, call.end));
        std::unique_lock<std::mutex> held(pacing);
        // Pauses 10 ms between calls but wakes early when stop is set.
        paced.wait_for(held, std::chrono::milliseconds(10), [&] { return stop.load(); });
      }
    });

  std::mt19937 random(options.seed);
  const auto pause = [&](int fromMs, int toMs) {
    return std::chrono::milliseconds(std::uniform_int_distribution<int>(fromMs, toMs)(random));
  };
  const Clock::time_point end = Clock::now() + std::chrono::seconds(options.seconds);
  Clock::time_point nextServerEvent = Clock::now() + pause(2000, 5000);
  Clock::time_point nextCmsEvent = Clock::now() + pause(10000, 25000);
  while (Clock::now() < end) {
    processes.Drain();
    if (Clock::now() >= nextServerEvent) {
      processes.ActOnAServer(random);
      nextServerEvent = Clock::now() + pause(2000, 5000);
    }
    if (Clock::now() >= nextCmsEvent) {
      processes.ActOnTheFirstCms();
      nextCmsEvent = Clock::now() + pause(10000, 25000);
    }
    std::unique_lock<std::mutex> held(pacing);
    paced.wait_for(held, std::chrono::milliseconds(100), [&] { return stop.load(); });
  }
  // Comes before stop so that a caller held by a stopped server can finish its call; otherwise the
  // joins below could wait for its time-out.
  processes.Calm();
  {
    // Set under the mutex so that a caller between testing stop and going to sleep cannot miss the
    // notification.
    std::lock_guard<std::mutex> held(pacing);
    stop = true;
  }
  paced.notify_all();
  for (std::thread& caller : callers) caller.join();
  processes.Drain();
  // A fresh service that no caller has used, timed once the callers are done.
  const ManagedService::Ptr spare = newService();
  const double revalidationMs = MedianMs(5, [&] { spare->reValidate(); });

  // The bound is printed for comparison and does not affect the exit code: with 1.5 ms refused and
  // 4 ms re-validation it is 11 ms.
  std::cout << "failover_soak: " << options.seconds << " s, seed " << options.seed << ", T " << kCallTimeoutMs
            << " ms, P " << options.probeMs << " ms, " << options.threads << " threads, " << kServers.size()
            << " servers, 2 CMSs\n  events: " << processes.Events() << "\n  " << tally.Report()
            << "  one refused connect " << Milliseconds(refusedMs) << ", one re-validation "
            << Milliseconds(revalidationMs) << ": bound 2 x (refused + re-validation) "
            << Milliseconds(2 * (refusedMs + revalidationMs)) << std::endl;
  services.clear();
  ServiceMgrFactory::release();
  return tally.Passed() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::cerr << "usage: failover_soak [--seconds n] [--seed n] [--probe-ms n] [--threads n]" << std::endl;
    return 2;
  }
  // The stand-ins' scratch folders go where the system keeps temporary files.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  // Brackets Run, so the logger is still up while Run's local objects are destroyed on return.
  Dunlib400::SLogger::Initialize({});  // ZEP_TRACE and friends
  const int result = Run(*options);
  Dunlib400::SLogger::Terminate();
  return result;
}
