// The failover loop through the generated proxies of both modules, over a
// managed service whose stubs and re-validations follow a script.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <dunlib/logcapture.h>
#include <dunlib/stime.h>
#include <zep_i_proxy.h>
#include <zep_s_proxy.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "../../libs/cpp/zepframework/sessions/managedsession.h"
#include "../../libs/cpp/zepframework/sessions/managedsessions.h"
#include "../zepframework/sessions/managedtest.h"
#include "scriptedstubs.h"

namespace {

using namespace proxytest;
using Dunlib400::SWCharString;
using Zeplibhelper400::BatchProxy;
using Zeplibhelper400::InfoStoreEx4Proxy;
using Zeplibhelper400::IManagedService;
using Zeplibhelper400::ManagedService;
using Zeplibhelper400::ManagedSession;
using Zeplibhelper400::ZEPFrameworkException;
using ServerSpecPtr = Zeplibhelper400::ServerSpec::Ptr;

// The state in which the call finds the service. Invalid means it has not been validated yet; the
// other four start from one completed validation.
enum class Start { Ok, Invalid, Failed, Suspended, Dead };
enum class Call { QueryEx3, FreeEx3, StoreFree, BatchFree };

constexpr const char* kAny = "*";  // any non-empty parameter

// Store and batch calls both log as "free", so the log alone does not tell which of the two
// proxies was used.
const char* OperationOf(Call call) {
  switch (call) {
    case Call::QueryEx3:
      return "queryEx3";
    case Call::FreeEx3:
      return "freeEx3";
    default:
      return "free";
  }
}

class FailoverCallWrapperTest : public ::testing::Test {
 protected:
  FailoverCallWrapperTest()
      : manager(Dunlib400::MakeRefCounted<managedtest::ScriptedManager>(ZepTest::TestOrb())),
        session(new ManagedSession(manager.get(), &manager->sessions(), u"cms1", u"yorv:iiop://cms1", u"cms1@t")) {}
  // The service and session go first because they may still use the stubs, whose last test-held
  // references are released afterwards. Some tests have already expired the session, so expire()
  // can run a second time here.
  ~FailoverCallWrapperTest() override {
    service.reset();
    session->expire();
    for (CORBA::Object_ptr stub : stubs) CORBA::release(stub);
  }

  // The service over stubs of the kind the call needs (batches for wrongStub).
  void MakeService(Call call, Start start, bool stateful, bool wrongStub = false) {
    // wrongStub flips the kind: StoreFree normally gets a store, but with wrongStub it gets a
    // batch, which cannot serve the store proxy.
    const bool batch = (call == Call::BatchFree) != wrongStub;
    auto make = [this, batch](int server) -> CORBA::Object_ptr {
      CORBA::Object_ptr stub;
      if (batch)
        stub = new ScriptedBatch(script, server);
      else
        stub = new ScriptedStore(script, server);
      // The pointer is also kept in stubs, which the fixture's destructor walks to release the
      // test's own reference.
      return stubs.emplace_back(stub);
    };
    service = ManagedService::Ptr(new ManagedService(manager.get(), session.get(), IManagedService::NO_ID,
                                                     u"InfoStore", managedtest::Spec(u"srv1", u"pjs", u"cms1", true),
                                                     new ScriptedStubHelper(script, make, stateful)));
    session->putService(service);
    // The lambda captures the fixture, not the service, so it re-validates whichever service is
    // current when the script runs it. It is set before the early return so that an Invalid start
    // has it too.
    script.move = [this] { service->reValidate(); };
    if (start == Start::Invalid) return;
    // This first validation takes the service to server 0, which is why most rows of the loop
    // table begin with "0". An Invalid start skips it and leaves it to the call under test.
    service->reValidate();
    const ZEPFrameworkException reason(ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION, u"scripted", 61301);
    // The state changes are made with the session's modify lock held, and it must be released
    // again before the call under test starts its own failover.
    session->lockModify();
    if (start == Start::Failed) service->markFailedState();
    if (start == Start::Suspended) service->suspend(reason);
    if (start == Start::Dead) service->kill(reason);
    session->releaseLock();
  }

  // Runs call through its proxy; the failure, if any.
  std::optional<ZEPFrameworkException> Run(Call call) {
    // A ZEPFrameworkException is an expected result and is handed back. Any other CORBA exception
    // means the wrapper let a stub's failure through untranslated, which fails the test at once.
    try {
      if (call == Call::BatchFree) {
        BatchProxy proxy(service);
        proxy.free();
        return std::nullopt;
      }
      InfoStoreEx4Proxy proxy(service);
      if (call == Call::FreeEx3) proxy.freeEx3(1);
      if (call == Call::StoreFree) proxy.free();
      if (call == Call::QueryEx3) {
        ZEP::ZEPi::InfoWireObjects3_var objects;
        ZEP::ZEPi::InfoObjectWireIteratorEx3_var iterator;
        // The scripted store answers with as many objects as were asked for, so both the return
        // value and the sequence length must be 3.
        EXPECT_EQ(proxy.queryEx3(3, 0, L"q", objects.out(), iterator.out()), 3);
        EXPECT_EQ(objects->length(), 3u);
      }
      return std::nullopt;
    } catch (const ZEPFrameworkException& e) {
      return e;
    } catch (const CORBA::Exception& e) {
      ADD_FAILURE() << "passed through: " << e._name();
      return std::nullopt;
    }
  }

  std::vector<CORBA::Object_ptr> stubs;  // the test's reference of each
  // Members are destroyed in reverse order, so declaring the script before the session and service
  // keeps it alive until both are gone; the stubs log their calls in it.
  StubScript script;
  Dunlib400::CSmartRefCountPtr<managedtest::ScriptedManager> manager;
  ManagedSession::Ptr session;
  ManagedService::Ptr service;
};

// One row of the loop test: the start state and script, then what the call must do and how it must
// end. Each row is run for several operations, so servers lists server numbers and leaves the
// operation name to ExpectedCalls.
struct LoopCase {
  const char* name;
  Start start;
  std::vector<Outcome> outcomes;
  // An empty list lets the re-validations succeed; a false makes one fail.
  std::vector<bool> services;  // answers to the re-validations' getService
  // Numbers of the servers during whose calls the service is re-validated from outside the
  // wrapper, as another thread would do.
  std::set<int> movedDuring;
  bool stateful;
  bool wrongStub;
  const char* servers;  // the server of each stub call
  int revalidations;    // getService calls after the start
  // The ticket counts successful re-validations only: when both attempts fail in "re-validation
  // fails", getService is asked twice but the rise is 0.
  uint32_t ticketRise;
  int code;  // -1 for success
  uint32_t resource;
  std::vector<const char*> params;  // the service name is "InfoStore"
};

const Outcome T = Outcome::Transient;

// A recoverable failure re-validates and tries the next server, up to a limit: "four failures"
// calls servers 0 to 3, re-validates after the last one too, and ends with code 15. If the service
// moved on during a later call, the wrapper takes the new stub without re-validating again, so
// "moved on during a later call" needs two re-validations for two failures. On the first call the
// same situation ends with code 15 straight away. Irrecoverable failures end after one stub call
// without any re-validation.
const LoopCase kLoopCases[] = {
    {"healthy", Start::Ok, {}, {}, {}, false, false, "0", 0, 0, -1, 0, {}},
    {"one recoverable failure", Start::Ok, {T}, {}, {}, false, false, "0 1", 1, 1, -1, 0, {}},
    {"recoverable abuse", Start::Ok, {Outcome::RecoverableAbuse}, {}, {}, false, false, "0 1", 1, 1, -1, 0, {}},
    {"three failures then an answer", Start::Ok, {T, T, T}, {}, {}, false, false, "0 1 2 3", 3, 3, -1, 0, {}},
    {"four failures", Start::Ok, {T, T, T, T}, {}, {}, false, false, "0 1 2 3", 4, 4, 15, 61310, {"InfoStore"}},
    {"irrecoverable system exception", Start::Ok, {Outcome::NoPermission}, {}, {}, false, false, "0", 0, 0, 17,
     61312, {kAny, "InfoStore"}},
    {"irrecoverable abuse", Start::Ok, {Outcome::FatalAbuse}, {}, {}, false, false, "0", 0, 0, 17, 61312,
     {kAny, "InfoStore"}},
    {"dead at the start", Start::Dead, {}, {}, {}, false, false, "", 0, 0, 16, 61311, {"", "InfoStore"}},
    {"suspended at the start", Start::Suspended, {}, {}, {}, false, false, "1", 1, 1, -1, 0, {}},
    {"failed at the start", Start::Failed, {}, {}, {}, false, false, "1", 1, 1, -1, 0, {}},
    {"invalid at the start", Start::Invalid, {}, {}, {}, false, false, "0", 1, 1, -1, 0, {}},
    {"re-validation fails", Start::Ok, {T}, {false, false}, {}, false, false, "0", 2, 0, 16, 61311,
     {kAny, "InfoStore"}},
    {"stateful service", Start::Ok, {T}, {}, {}, true, false, "0", 0, 0, 16, 61311, {kAny, "InfoStore"}},
    {"moved on during the first call", Start::Ok, {T}, {}, {0}, false, false, "0", 1, 1, 15, 61310, {"InfoStore"}},
    {"moved on during a later call", Start::Ok, {T, T}, {}, {1}, false, false, "0 1 2", 2, 2, -1, 0, {}},
    {"moved on during every later call", Start::Ok, {T, T, T, T, T, T}, {}, {1, 2, 3, 4, 5}, false, false,
     "0 1 2 3 4", 5, 5, 15, 61310, {"InfoStore"}},
    {"stub of another interface", Start::Ok, {}, {}, {}, false, true, "", 0, 0, 12, 61302, {"InfoStore", "srv1"}},
};

// The assertion reports of a run: the wrapper's missing-stub check and
// validate's check of the state it starts from.
struct Reports {
  int noStub = 0;
  int notInvalid = 0;
};

// One report is recognised by its asserted expression and the other by its message; both are
// compared in full, so rewording either assertion makes its count drop to 0 here.
Reports CountReports(const Dunlib400::SLogCapture& capture) {
  Reports counted;
  for (const auto& report : capture.Assertions()) {
    if (ZepTest::Narrow(report.expression) == "stub != NULL") ++counted.noStub;
    if (ZepTest::Narrow(report.message) == "validate(): must be invalid to be validated") ++counted.notInvalid;
  }
  return counted;
}

// Builds the log text a row stands for: "0 1" with FreeEx3 becomes "0:freeEx3 1:freeEx3", and an
// empty list stays empty, meaning that no stub was called.
std::string ExpectedCalls(const char* servers, Call call) {
  std::istringstream in(servers);
  std::string server, joined;
  while (in >> server) joined += (joined.empty() ? "" : " ") + server + ":" + OperationOf(call);
  return joined;
}

TEST_F(FailoverCallWrapperTest, ScriptedLoopCases) {
  for (const Call call : {Call::QueryEx3, Call::FreeEx3, Call::StoreFree, Call::BatchFree}) {
    for (const LoopCase& c : kLoopCases) {
      SCOPED_TRACE(std::string(c.name) + " / " + OperationOf(call) + (call == Call::BatchFree ? " (batch)" : ""));
      if (c.wrongStub && call == Call::BatchFree) continue;
      // The outcomes can be set before the service is made because validating it makes no scripted
      // stub call; they are still there for the call under test.
      script.outcomes.assign(c.outcomes.begin(), c.outcomes.end());
      script.servicesAsked = 0;
      script.movedDuring = c.movedDuring;
      script.calls.clear();
      MakeService(call, c.start, c.stateful, c.wrongStub);
      // Set only after MakeService, whose own validation would otherwise use up the first answer
      // and fail the start instead of the call.
      script.services.assign(c.services.begin(), c.services.end());
      // The start may already have asked for the service, so the expectation below uses the
      // difference. The ticket is read here for the same reason.
      const int askedAtStart = script.servicesAsked;
      script.calls.clear();
      const uint32_t ticket = service->getFailoverTicket();

      const std::optional<ZEPFrameworkException> failure = Run(call);

      EXPECT_EQ(script.take(), ExpectedCalls(c.servers, call));
      EXPECT_EQ(script.servicesAsked - askedAtStart, c.revalidations);
      EXPECT_EQ(service->getFailoverTicket() - ticket, c.ticketRise);
      if (c.code < 0) {
        // The streamed text is evaluated only when the expectation fails, so the empty optional is
        // not dereferenced on success.
        EXPECT_FALSE(failure) << ZepTest::Narrow(failure->details());
        continue;
      }
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->errCode(), c.code) << ZepTest::Narrow(failure->details());
      EXPECT_EQ(failure->getResId(), c.resource);
      const auto& params = failure->getSubstParam();
      // This must be an ASSERT, because the loop below indexes c.params by the size of the other
      // list.
      ASSERT_EQ(params.size(), c.params.size());
      for (size_t i = 0; i < params.size(); ++i) {
        if (std::string(c.params[i]) == kAny)
          EXPECT_FALSE(params[i].empty()) << i;
        else
          EXPECT_EQ(ZepTest::Narrow(params[i]), c.params[i]) << i;
      }
      service.reset();
    }
  }
}

TEST_F(FailoverCallWrapperTest, TracesNameTheModuleAndDeadCallsReuseTheLastError) {
  MakeService(Call::BatchFree, Start::Ok, true);
  script.outcomes = {T};
  // The capture starts after the service is set up, so it holds only what the calls produce.
  Dunlib400::SLogCapture capture;
  BatchProxy proxy(service);
  std::optional<ZEPFrameworkException> first;
  try {
    proxy.free();
  } catch (const ZEPFrameworkException& e) {
    first = e;
  }
  // The service is stateful, so the one transient failure cannot be retried on another server and
  // must reach the caller.
  ASSERT_TRUE(first);
  bool traced = false;
  for (const auto& trace : capture.Traces())
    if (trace.file == "zep_s_proxy" && ZepTest::Narrow(trace.text).rfind("recoverable system exception:", 0) == 0)
      traced = true;
  EXPECT_TRUE(traced);
  // The stateful service died in its failover; the next call makes no stub
  // call and ends with the "marked as dead" failure and the failover's text.
  try {
    proxy.free();
    FAIL() << "no failure";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(e.errCode(), ZEPFrameworkException::RECONNECT_FAILED);
    ASSERT_EQ(e.getSubstParam().size(), 2u);
    // The first parameter is the failover's error text, kept by the service and repeated for later
    // calls.
    EXPECT_EQ(e.getSubstParam()[0], first->getSubstParam()[0]);
    EXPECT_EQ(ZepTest::Narrow(e.details()), "Failed to do the reconnection as service as marked as dead");
  }
  // Two calls were made on the proxy but just one reached a stub.
  EXPECT_EQ(script.take(), "0:free");
}

TEST_F(FailoverCallWrapperTest, OutHoldersTakeOnlyTheAnsweringAttempt) {
  MakeService(Call::QueryEx3, Start::Ok, false);
  InfoStoreEx4Proxy proxy(service);
  // CORBA regards the proxy as a nil reference even though it takes calls, so is_nil says nothing
  // about whether a proxy can be used.
  EXPECT_TRUE(CORBA::is_nil(&proxy));
  script.outcomes = {T};
  // The constructor argument is a capacity, not a length. The holder starts non-empty so that the
  // test also covers out() discarding an old value.
  ZEP::ZEPi::InfoWireObjects3_var objects = new ZEP::ZEPi::InfoWireObjects3(9);
  ZEP::ZEPi::InfoObjectWireIteratorEx3_var iterator;
  // The first attempt fails on server 0 and the second answers from server 1; the holder must end
  // up with that answer's two objects.
  EXPECT_EQ(proxy.queryEx3(2, 0, L"q", objects.out(), iterator.out()), 2);
  EXPECT_EQ(objects->length(), 2u);
  EXPECT_EQ(script.take(), "0:queryEx3 1:queryEx3");

  script.outcomes = {Outcome::NoPermission};
  EXPECT_THROW(proxy.queryEx3(2, 0, L"q", objects.out(), iterator.out()), ZEPFrameworkException);
  // Calling out() released the two objects of the earlier answer, and the failed call stored
  // nothing in their place.
  EXPECT_EQ(objects.operator->(), nullptr);
}

TEST_F(FailoverCallWrapperTest, AnExpiredSessionIsTracedAndPassedOn) {
  MakeService(Call::StoreFree, Start::Ok, false);
  InfoStoreEx4Proxy proxy(service);
  // The proxy was made while the session was live, so the expiry is discovered by the call itself.
  session->expire();
  Dunlib400::SLogCapture capture;
  std::optional<ZEPFrameworkException> expired;
  try {
    proxy.free();
  } catch (const ZEPFrameworkException& e) {
    expired = e;
  }
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->errCode(), ZEPFrameworkException::SESSION_EXPIRED);
  // The text, then the failure's own text as its parameter.
  const std::string expected = "session invalide: " + ZepTest::Narrow(expired->toString());
  int traced = 0;
  for (const auto& trace : capture.Traces())
    traced += trace.file == "zep_i_proxy" && ZepTest::Narrow(trace.text) == expected;
  // Exactly one trace is required, so reporting the expiry at two levels would fail as well as not
  // reporting it. The empty log below shows that the stub was not reached.
  EXPECT_EQ(traced, 1) << expected;
  EXPECT_EQ(script.take(), "");
}

// A pulse pass that falls due runs before the call's snapshot and holds no
// session lock: the failover it starts (under the session's write lock)
// gives the call its new stub.
TEST_F(FailoverCallWrapperTest, ADuePulsePassRunsWithoutTheSessionLockBeforeTheSnapshot) {
  using Dunlib400::STime;
  // The tick count is overridden for the whole process, so the destructor restores it however the
  // test ends; otherwise later tests would run on the shifted clock.
  struct TickScope {
    explicit TickScope(int32_t ms) { STime::SetTickCountForTesting(ms); }
    ~TickScope() { STime::ResetTickCountForTesting(); }
  };
  MakeService(Call::FreeEx3, Start::Ok, false);
  script.calls.clear();
  int passes = 0;
  // Re-validating here moves the service from server 0 to server 1 and needs the session's write
  // lock, so it could not complete if the calling thread still held a session lock.
  manager->onPingServers = [&] {
    ++passes;
    service->reValidate();
  };
  // One millisecond past the interval makes the pass due at the next call.
  const TickScope due(STime::GetCoarseTime().GetTotalMilliseconds() +
                      Zeplibhelper400::ManagedSessions::PINGSERVERS_INTERVAL + 1);
  EXPECT_FALSE(Run(Call::FreeEx3));
  EXPECT_EQ(passes, 1);
  // Server 1 shows that the pass came before the snapshot; a snapshot taken earlier would have
  // called server 0.
  EXPECT_EQ(script.take(), ExpectedCalls("1", Call::FreeEx3));
  // Taken by that call: the next one runs no pass and keeps the stub.
  EXPECT_FALSE(Run(Call::FreeEx3));
  EXPECT_EQ(passes, 1);
  // take() leaves the log in place, so the first call's entry is still there and the second adds
  // another "1".
  EXPECT_EQ(script.take(), ExpectedCalls("1 1", Call::FreeEx3));
}

TEST_F(FailoverCallWrapperTest, AssertionReportsFollowTheSnapshotState) {
  // A snapshot without a stub is reported whatever its state; reviving a
  // suspended service validates it from SUSPENDED, which validate reports.
  struct Case {
    const char* name;
    Start start;
    bool wrongStub;
    int noStub;
    int notInvalid;
    int code;  // -1 for success
  };
  // A failed service still has its old stub, so nothing is reported although the call re-validates
  // it. Invalid, suspended and dead ones have none, and neither has a service whose stub is of
  // another interface. Only the suspended one trips the validate check as well.
  const Case cases[] = {
      {"ok", Start::Ok, false, 0, 0, -1},
      {"failed keeps its stub", Start::Failed, false, 0, 0, -1},
      {"invalid", Start::Invalid, false, 1, 0, -1},
      {"suspended", Start::Suspended, false, 1, 1, -1},
      {"dead", Start::Dead, false, 1, 0, 16},
      {"ok with a stub of another interface", Start::Ok, true, 1, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeService(Call::StoreFree, c.start, false, c.wrongStub);
    // Started after MakeService, so reports raised while bringing the service into its start state
    // are not counted.
    Dunlib400::SLogCapture capture;
    const std::optional<ZEPFrameworkException> failure = Run(Call::StoreFree);
    EXPECT_EQ(failure ? failure->errCode() : -1, c.code);
    const Reports reports = CountReports(capture);
    EXPECT_EQ(reports.noStub, c.noStub);
    EXPECT_EQ(reports.notInvalid, c.notInvalid);
    service.reset();
  }
}

TEST_F(FailoverCallWrapperTest, ThreadsShareAProxyWhileTheServiceFailsOver) {
  MakeService(Call::StoreFree, Start::Ok, false);
  // Six failures are spread over 100 calls from four threads; which thread meets which failure is
  // left to scheduling, so the checks below are totals and bounds.
  script.outcomes = {T, T, T, T, T, T};
  InfoStoreEx4Proxy shared(service);
  std::atomic<int> answered{0}, retryByHand{0}, other{0};
  Dunlib400::SLogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run. Even
    // threads use the shared proxy and odd ones their own.
    threads.emplace_back([&, t] {
      InfoStoreEx4Proxy own(service);
      for (int i = 0; i < 25; ++i) {
        try {
          (t % 2 == 0 ? shared : own).freeEx3(i);
          ++answered;
        } catch (const ZEPFrameworkException& e) {
          ++(e.errCode() == ZEPFrameworkException::MANUAL_RETRY ? retryByHand : other);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // A call whose failure another thread already repaired ends with code 15.
  EXPECT_EQ(other.load(), 0);
  // Together with other being 0, this shows that no call was lost: 4 threads times 25 calls.
  EXPECT_EQ(answered + retryByHand, 100);
  // The start accounts for 1 and each scripted failure for at most 1. The total may be lower,
  // because a failure already repaired by another thread starts no further failover.
  EXPECT_LE(service->getFailoverTicket(), 1u + 6u);
  // Every failover ran under the write lock, so no snapshot saw the service
  // between giving up its old stub and taking the new one.
  const Reports reports = CountReports(capture);
  EXPECT_EQ(reports.noStub, 0);
  EXPECT_EQ(reports.notInvalid, 0);
}

// A store whose interface part lies at another distance from its
// CORBA::Object base than in ScriptedStore.
struct Padding {
  virtual ~Padding() = default;
  // CORBA::Object is a virtual base, and common ABIs place virtual bases after the other parts, so
  // these bytes widen the gap between it and the interface part.
  char bytes[40] = {};
};
class ShiftedStore : public ScriptedStore, public Padding {
 public:
  using ScriptedStore::ScriptedStore;
};

// One thread's calls alternate between stubs of two classes; each call
// reaches its own stub.
TEST_F(FailoverCallWrapperTest, OneThreadCallsStubsOfTwoClassesInTurn) {
  MakeService(Call::FreeEx3, Start::Ok, false);
  StubScript shiftedScript;
  // Servers are numbered from 10 so that a call landing on the wrong class of stub shows in the
  // log.
  auto makeShifted = [this, &shiftedScript](int server) -> CORBA::Object_ptr {
    return stubs.emplace_back(new ShiftedStore(shiftedScript, 10 + server));
  };
  ManagedService::Ptr shifted(new ManagedService(
      manager.get(), session.get(), IManagedService::NO_ID, u"InfoStore",
      managedtest::Spec(u"srv2", u"pjs", u"cms1", true), new ScriptedStubHelper(shiftedScript, makeShifted, false)));
  session->putService(shifted);
  shifted->reValidate();
  InfoStoreEx4Proxy plain(service), other(shifted);
  // Alternating means that a pointer adjustment remembered from the previous call would belong to
  // the other class.
  for (int i = 0; i < 3; ++i) {
    plain.freeEx3(i);
    other.freeEx3(i);
  }
  EXPECT_EQ(script.take(), "0:freeEx3 0:freeEx3 0:freeEx3");
  EXPECT_EQ(shiftedScript.take(), "10:freeEx3 10:freeEx3 10:freeEx3");
  session->expire();  // drops the shifted service while its script lives
}

TEST_F(FailoverCallWrapperTest, AStubOfAnotherInterfaceNamesItsServerWhileAnotherThreadFailsOver) {
  // Each re-validation moves the service to the other of two servers, which
  // rewrites the name of the service's spec in place.
  std::atomic<int> moves{0};
  // Installed before MakeService, so the first validation already answers srvA; later ones
  // alternate between srvB and srvA.
  manager->onValidateServer = [&](const ServerSpecPtr&) {
    return SWCharString(++moves % 2 ? u"srvA" : u"srvB");
  };
  MakeService(Call::StoreFree, Start::Ok, false, true);
  constexpr int kCalls = 200;
  std::thread mover([&] {
    for (int i = 0; i < kCalls; ++i) service->reValidate();
  });
  InfoStoreEx4Proxy proxy(service);
  int named = 0;
  for (int i = 0; i < kCalls; ++i) {
    try {
      proxy.free();
    } catch (const ZEPFrameworkException& e) {
      ASSERT_EQ(e.errCode(), ZEPFrameworkException::BAD_SERVICE_OBJECT);
      ASSERT_EQ(e.getSubstParam().size(), 2u);
      const std::string server = ZepTest::Narrow(e.getSubstParam()[1]);
      // A name read halfway through a rewrite would match none of the three. A call that returned
      // without a failure adds nothing either, so both cases leave the total below 200.
      named += server == "srv1" || server == "srvA" || server == "srvB";
    }
  }
  mover.join();
  EXPECT_EQ(named, kCalls);
  // The stubs are batches, so the store proxy must refuse every one before calling it.
  EXPECT_EQ(script.take(), "");
}

}  // namespace
