// The failover proxies' cost. A proxied queryEx3 (InfoStoreEx4Proxy) beside
// the raw stub call on the same server: over loopback to a store server in a
// second process, at 1 and 8 threads, and over a collocated servant. Then
// the fail-over time: the server of the managed service is killed by its PID
// before each timed call, which returns from the other server (process
// start-up and restart stay outside the span); beside it one refused connect
// on loopback and one ManagedService::reValidate onto a live server, and the
// fail-over's re-validation and call alone, timed after the same restarts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <support/freeport.h>
#include <support/testorb.h>
#include <testsupport/environment.h>

#include "../libs/cpp/zepframework/sessions/managedsession.h"
#include "zepproxies/ledgerstore.h"
#include "zepproxies/storeservers.h"

namespace {

using proxytest::AnsweredBy;
using proxytest::StoreServers;
using Zeplibhelper400::InfoStoreEx4Proxy;
using Zeplibhelper400::ManagedService;
using Zeplibhelper400::ManagedSession;
using Clock = std::chrono::steady_clock;

// The small query of every call; the answer is checked once per run.
std::string Query(ZEP_ZEPi_InfoStoreEx4_ptr store) {
  ZEP_ZEPi_InfoWireObjects3_var objects;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
  store->queryEx3(1, 0, L"q", objects.out(), iterator.out());
  return AnsweredBy(objects.in());
}

class Orb {
 public:
  Orb() : m_orb(ZepTest::InitTestOrb()) {
    int argc = 0;
    m_boa = m_orb->BOA_init(argc, nullptr, "omniORB4_BOA");
    m_boa->impl_is_ready(nullptr, true);
  }
  ~Orb() {
    m_boa->destroy();
    m_orb->destroy();
  }
  CORBA::ORB_ptr orb() const { return m_orb.in(); }
  CORBA::BOA_ptr boa() const { return m_boa.in(); }

 private:
  CORBA::ORB_var m_orb;
  CORBA::BOA_var m_boa;
};

// A helper whose service is an object of this process.
class LocalHelper : public proxytest::StoreHelper {
 public:
  explicit LocalHelper(CORBA::Object_ptr local) : m_local(CORBA::Object::_duplicate(local)) {}
  CORBA::Object_ptr getService(const String&, Zeplibhelper400::ServerSpec::Ptr&, const String&,
                               const String&) override {
    return CORBA::Object::_duplicate(m_local.in());
  }

 private:
  CORBA::Object_var m_local;
};

// Where the fixtures find the programs they start.
struct ProgramFolder {
  ProgramFolder() { ZepTest::SetEnvironmentVariable("ZEP_TEST_BIN_DIR", ZEP_BENCH_BIN_DIR); }
};

// Everything lives until the program ends; the ORB goes last.
struct Fixture {
  Fixture() : servers("failoverproxy_bench"), manager(orb.orb()) {
    if (!servers.error().empty()) throw std::runtime_error(servers.error());
    remote = manager.NewService(servers.cmsName());
    servant = new proxytest::LedgerStore("local", "");
    servant->_obj_is_ready(orb.boa());
    CORBA::Object_var local = servant->_this();
    localStub = ZEP_ZEPi_InfoStoreEx4::_narrow(local);
    localSession = ManagedSession::Ptr(
        new ManagedSession(&manager.manager(), &manager.manager().sessions(), u"local", u"user", u""));
    localService = ManagedService::Ptr(new ManagedService(
        &manager.manager(), localSession.get(), Zeplibhelper400::IManagedService::NO_ID, u"InfoStore",
        Zeplibhelper400::ServerSpec::Ptr(new Zeplibhelper400::ServerSpec(u"local", u"APSClassFactory", u"local",
                                                                          false)),
        new LocalHelper(local)));
    localSession->putService(localService);
    localService->reValidate();
  }
  ~Fixture() {
    localService.reset();
    localSession->expire();
    localStub = ZEP_ZEPi_InfoStoreEx4::_nil();
    servant->_dispose();
  }

  // The raw stub of the managed service's current server.
  ZEP_ZEPi_InfoStoreEx4_ptr remoteStub() {
    ZEP_ZEPi_InfoStoreEx4_var stub = ZEP_ZEPi_InfoStoreEx4::_narrow(remote->getStub());
    return stub._retn();
  }

  Orb orb;
  ProgramFolder programs;
  StoreServers servers;
  proxytest::StoreManager manager;
  ManagedService::Ptr remote;
  proxytest::LedgerStore* servant;
  ZEP_ZEPi_InfoStoreEx4_var localStub;
  ManagedSession::Ptr localSession;
  ManagedService::Ptr localService;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void CheckAnswer(benchmark::State& state, const std::string& answered) {
  if (answered.empty()) state.SkipWithError("the store gave no answer");
}

void RawLoopback(benchmark::State& state) {
  ZEP_ZEPi_InfoStoreEx4_var stub = Shared().remoteStub();
  CheckAnswer(state, Query(stub));
  for (auto _ : state) Query(stub);
}
BENCHMARK(RawLoopback)->Threads(1)->Threads(8)->UseRealTime();

void ProxiedLoopback(benchmark::State& state) {
  InfoStoreEx4Proxy proxy(Shared().remote);
  CheckAnswer(state, Query(&proxy));
  for (auto _ : state) Query(&proxy);
}
BENCHMARK(ProxiedLoopback)->Threads(1)->Threads(8)->UseRealTime();

void RawCollocated(benchmark::State& state) {
  ZEP_ZEPi_InfoStoreEx4_ptr stub = Shared().localStub.in();
  CheckAnswer(state, Query(stub));
  for (auto _ : state) Query(stub);
}
BENCHMARK(RawCollocated);

void ProxiedCollocated(benchmark::State& state) {
  InfoStoreEx4Proxy proxy(Shared().localService);
  CheckAnswer(state, Query(&proxy));
  for (auto _ : state) Query(&proxy);
}
BENCHMARK(ProxiedCollocated);

// A call on an object at a loopback port that nothing listens on.
void RefusedConnect(benchmark::State& state) {
  Shared();
  const std::string address = "corbaloc::127.0.0.1:" + std::to_string(ZepTest::FreeLoopbackPort()) + "/none";
  CORBA::Object_var object = Shared().orb.orb()->string_to_object(address.c_str());
  for (auto _ : state) {
    try {
      object->_non_existent();
      state.SkipWithError("the call reached something");
    } catch (const CORBA::TRANSIENT&) {
    }
  }
}
BENCHMARK(RefusedConnect)->UseRealTime();

// The managed service moves from its live server to the other live one.
void ReValidateOntoLiveServer(benchmark::State& state) {
  Fixture& fixture = Shared();
  for (auto _ : state) fixture.remote->reValidate();
  InfoStoreEx4Proxy proxy(fixture.remote);
  CheckAnswer(state, Query(&proxy));
}
BENCHMARK(ReValidateOntoLiveServer)->UseRealTime();

// A first call into a new process costs what its start-up left to do (lazy
// symbol binding, the first connection's thread); a server that has served
// before does not.
void Warm(Fixture& fixture, int server) {
  CORBA::Object_var object =
      fixture.manager.manager().Service(ZepTest::Wide(fixture.servers.factoryIor(server)), u"InfoStore", u"");
  ZEP_ZEPi_InfoStoreEx4_var store = ZEP_ZEPi_InfoStoreEx4::_narrow(object);
  Query(store);
}

// After a timed call: server i, killed, starts again under its new IOR in the
// CMS's table and the controller's cache, and serves one call.
void Replace(Fixture& fixture, int server) {
  fixture.servers.Restart(server);
  fixture.manager.Refresh(*fixture.remote);
  Warm(fixture, server);
}

// The calls of a benchmark timed by hand: each call's time is its
// iteration's, and the median and the fastest call are counters (on a loaded
// machine a few slow calls move the mean a lot).
class CallTimes {
 public:
  void Add(benchmark::State& state, double seconds) {
    state.SetIterationTime(seconds);
    m_seconds.push_back(seconds);
  }
  void Report(benchmark::State& state) {
    if (m_seconds.empty()) return;
    std::sort(m_seconds.begin(), m_seconds.end());
    const size_t middle = m_seconds.size() / 2;
    const double median =
        m_seconds.size() % 2 ? m_seconds[middle] : (m_seconds[middle - 1] + m_seconds[middle]) / 2;
    state.counters["median_us"] = median * 1e6;
    state.counters["fastest_us"] = m_seconds.front() * 1e6;
  }

 private:
  std::vector<double> m_seconds;
};

// Kills the answering server, times one proxied call, restarts the server.
// Counts per call the failures the helper judged, the services asked of a
// factory (one when the first server picked is the live one) and the time
// until the helper judged the last failure; and the median and fastest call.
void FailOver(benchmark::State& state) {
  Fixture& fixture = Shared();
  InfoStoreEx4Proxy proxy(fixture.remote);
  int& judged = proxytest::StoreHelper::Judged();
  const int judgedBefore = judged;
  for (int server = 0; server < StoreServers::kCount; ++server) Warm(fixture, server);
  int asked = 0;
  CallTimes times;
  double untilFailure = 0;
  for (auto _ : state) {
    const int current = StoreServers::IndexOf(Query(&proxy));
    if (current < 0) {
      state.SkipWithError("no server answered");
      break;
    }
    fixture.servers.Kill(current);
    const int askedBefore = fixture.manager.manager().unmanagedServiceCalls();
    const Clock::time_point start = Clock::now();
    std::string answered;
    try {
      answered = Query(&proxy);
    } catch (const Zeplibhelper400::ZEPFrameworkException& e) {
      std::string details;
      e.toString().copyTo(details);
      state.SkipWithError(details.c_str());
      break;
    }
    times.Add(state, std::chrono::duration<double>(Clock::now() - start).count());
    untilFailure += std::chrono::duration<double>(proxytest::StoreHelper::LastJudged() - start).count();
    asked += fixture.manager.manager().unmanagedServiceCalls() - askedBefore;
    if (StoreServers::IndexOf(answered) != 1 - current) {
      state.SkipWithError("the other server did not answer");
      break;
    }
    Replace(fixture, current);
  }
  times.Report(state);
  const double calls = static_cast<double>(state.iterations());
  state.counters["failures"] = (judged - judgedBefore) / calls;
  state.counters["services_asked"] = asked / calls;
  state.counters["until_failure_us"] = untilFailure / calls * 1e6;
}
BENCHMARK(FailOver)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// FailOver's steps without the failure, under its conditions: each timed span
// follows the same restarts, and holds one reValidate from the live server onto
// the other (started anew before the last span) and the proxied call there.
void ReValidateAfterRestart(benchmark::State& state) {
  Fixture& fixture = Shared();
  InfoStoreEx4Proxy proxy(fixture.remote);
  for (int server = 0; server < StoreServers::kCount; ++server) Warm(fixture, server);
  CallTimes times;
  for (auto _ : state) {
    const int current = StoreServers::IndexOf(Query(&proxy));
    const Clock::time_point start = Clock::now();
    fixture.remote->reValidate();
    const std::string answered = Query(&proxy);
    times.Add(state, std::chrono::duration<double>(Clock::now() - start).count());
    if (current < 0 || StoreServers::IndexOf(answered) != 1 - current) {
      state.SkipWithError("the other server did not answer");
      break;
    }
    fixture.servers.Kill(current);
    Replace(fixture, current);
  }
  times.Report(state);
}
BENCHMARK(ReValidateAfterRestart)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
