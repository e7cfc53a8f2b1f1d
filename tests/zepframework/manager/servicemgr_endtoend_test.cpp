// The road of one request over real processes on loopback, through the
// process's service manager (ServiceMgrFactory::init): a user logs on to the
// stand-in CMS through its unmanaged "Logon", gets a managed InfoStore, and
// the session moves when its server, or its CMS, is killed by its PID; a
// stopped server costs one probe of P; the same over SSL, where strangers
// cannot stop a server. No trace holds a URI or a token. A lookup
// that fails says what was asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/registry.h>
#include <dunlib/siuri.h>
#include <dunlib/stime.h>
#include <dunlib/szepstring.h>
#include <zepframework/abstractstubhelper.h>
#include <zepframework/failovercallwrapper.h>
#include <zepframework/kvrregistry.h>
#include <zepframework/managedservice.h>
#include <zepframework/servicemgrfactory.h>
#include <zepinames.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>
#include <zepsnames.h>

#include <dunlib/paramlineargs.h>
#include <orb/obproperties.h>
#include <orb/orbinit.h>
#include <testsupport/childprocess.h>
#include <testsupport/environment.h>
#include <zeplibhelper/ociconfig.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "../../../libs/cpp/zepframework/manager/servicemgr.h"
#include "support/freeport.h"
#include "support/loopbacklistener.h"
#include "support/managedlogon.h"
#include "support/standincluster.h"
#include "support/testcertificates.h"
#include "support/widetext.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::Narrow;
using ZepTest::StandInCluster;
using ZepTest::Wide;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kProbeTimeoutMs = 2000;

const std::wstring kStoreQuery = L"SELECT SI_ID, SI_NAME, SI_DESCRIPTION FROM KX_INFOOBJECTS";

// The manager's ORB: the smallest call time-out, listening on loopback only.
void StartManager() {
  SRegistry::UseInMemoryStoreForTesting();
  KVRRegistry kvr(u"");
  const std::map<std::u16string, std::u16string> values = {
      {u"ConnectionTimeout", u"30000"}, {u"ProbeTimeout", u"2000"}, {u"IPv4Server", u"false"},
      {u"IPv6Server", u"false"}};
  for (const auto& [name, value] : values)
    kvr.WriteValue(SWCharString(std::u16string_view(name)), SWCharString(std::u16string_view(value)));
  ServiceMgrFactory::init();
}

class StoreHelper : public AbstractStubHelperEx {
 public:
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override { return ZEP_ZEPi_InfoStoreEx3::_narrow(service); }
  void releaseStub(CORBA::Object_ptr&) override {}
};

class StoreHelpers : public IManagedService::IHelperFactory {
 public:
  IManagedService::IStubHelper* createHelper() override { return new StoreHelper; }
};

using Session = ZepTest::ManagedLogon;

// The user's logon through the CMS's unmanaged "Logon".
Session LogOn(IServiceMgr& manager, const std::string& cms, const ZepTest::StandInLogon& logon) {
  const std::optional<Session> session = ZepTest::LogOnThroughManager(manager, cms, logon);
  EXPECT_TRUE(session) << "the logon was not granted";
  return session.value_or(Session{});
}

// One query through the service's current stub; the rows' SI_SERVER_NAME, or
// their count when they carry none. System exceptions pass on.
std::string Query(const ManagedService::Ptr& service, const std::wstring& text) {
  ZEP_ZEPi_InfoStoreEx3_var store;
  {
    ManagedServiceLockHelper held(service);
    service->checkState();
    store = ZEP_ZEPi_InfoStoreEx3::_narrow(service->getStub());
  }
  ZEP_ZEPi_InfoWireObjects3_var objects;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
  const CORBA::Long count = store->queryEx3(0, 0, text.c_str(), objects.out(), iterator.out());
  if (objects->length() == 0) return "0 rows";
  const CSmartRefCountPtr<CWireObject> row(new CWireObject(SAsciiString(objects[0].propBag.in())));
  SWCharString server;
  row->GetPropString(u"SI_SERVER_NAME", server);
  return server.isEmpty() ? std::to_string(count) + " rows" : Narrow(server.view());
}

// One query through the failover loop; the answering server's name.
std::string QueryThrough(FailoverCallWrapper& wrapper) {
  return wrapper.invoke<ZEP_ZEPi_InfoStoreEx3>([](ZEP_ZEPi_InfoStoreEx3* store) {
    ZEP_ZEPi_InfoWireObjects3_var objects;
    ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
    store->queryEx3(0, 0, kStoreQuery.c_str(), objects.out(), iterator.out());
    if (objects->length() == 0) return std::string();
    const CSmartRefCountPtr<CWireObject> row(new CWireObject(SAsciiString(objects[0].propBag.in())));
    SWCharString server;
    row->GetPropString(u"SI_SERVER_NAME", server);
    return Narrow(server.view());
  });
}

void ExpectNoSecretIn(const SLogCapture& capture, const std::vector<std::string>& secrets) {
  for (const STraceRecord& trace : capture.Traces())
    for (const std::string& secret : secrets)
      EXPECT_EQ(Narrow(trace.text.view()).find(secret), std::string::npos) << Narrow(trace.text.view());
  for (const SAssertRecord& assertion : capture.Assertions())
    for (const std::string& secret : secrets)
      EXPECT_EQ(Narrow(assertion.message.view()).find(secret), std::string::npos) << Narrow(assertion.message.view());
}

// Sets VLE_CMDLINE, read by every start-up stage, for the processes started
// while it lives; none when the text is empty.
class ChildCommandLine {
 public:
  explicit ChildCommandLine(const std::string& text) {
    if (!text.empty()) ZepTest::SetEnvironmentVariable("VLE_CMDLINE", text);
  }
  ~ChildCommandLine() { ZepTest::UnsetEnvironmentVariable("VLE_CMDLINE"); }
  ChildCommandLine(const ChildCommandLine&) = delete;
  ChildCommandLine& operator=(const ChildCommandLine&) = delete;
};

// A logged-on user's managed NO_ID InfoStore on a cluster of two servers,
// through the process's service manager.
class ManagedStoreOnTwoServers : public ::testing::Test {
 protected:
  // The cluster's processes start with the start-up options of commandLine.
  explicit ManagedStoreOnTwoServers(const std::string& commandLine = "")
      : childCommandLine(std::make_unique<ChildCommandLine>(commandLine)) {}

  void SetUp() override {
    childCommandLine.reset();
    ASSERT_EQ("", cluster.error());
    StartOrb();
    if (HasFatalFailure()) return;
    manager = ServiceMgrFactory::getServiceMgr();
    ASSERT_TRUE(manager);
    session = LogOn(*manager, cluster.cms(0).name(), cluster.logon());
    ServerSpec::Ptr spec(new ServerSpec(u"", Wide(StandInCluster::kKind), Wide(cluster.cms(0).name())));
    service = manager->getManagedService(IManagedService::NO_ID, NativeChar_Services::ZEPi_IInfoStore, spec,
                                         session.uri, session.token, helpers);
    ASSERT_TRUE(service);
    const std::string first = Query(service, kStoreQuery);
    serving = first == cluster.serverName(0) ? 0 : 1;
    ASSERT_EQ(first, cluster.serverName(serving));
  }
  void TearDown() override {
    ExpectNoSecretIn(capture, {session.sessionId, session.failoverToken, cluster.logon().password()});
    service.reset();
    manager.reset();
    ServiceMgrFactory::release();
  }

  // Kills the serving server; the next query fails, reValidate moves the
  // service, and the query after it is answered by the other server.
  void KillTheServingServerAndMove() {
    const size_t killed = serving;
    cluster.server(killed).Kill();
    EXPECT_THROW(Query(service, kStoreQuery), CORBA::SystemException);
    try {
      service->reValidate();
    } catch (const ZEPFrameworkException& e) {
      FAIL() << "reValidate failed with code " << e.errCode() << ": " << Narrow(e.details().view());
    }
    serving = 1 - killed;
    EXPECT_EQ(Query(service, kStoreQuery), cluster.serverName(serving));
  }

  virtual void StartOrb() { StartManager(); }

  std::unique_ptr<ChildCommandLine> childCommandLine;
  StandInCluster cluster{{"demo.First", "demo.Second"}};
  SLogCapture capture;
  CSmartRefCountPtr<IServiceMgr> manager;
  Session session;
  StoreHelpers helpers;
  ManagedService::Ptr service;
  size_t serving = 0;
};

TEST_F(ManagedStoreOnTwoServers, MovesToTheOtherServerWhenItsServerIsKilled) {
  KillTheServingServerAndMove();
  EXPECT_EQ(service->getFailoverTicket(), 1u);
}

// The first move only avoids the killed server, so its record stays valid
// with its old address until the restarted server's record is filed again.
TEST_F(ManagedStoreOnTwoServers, MovesBackToARestartedServerWhenTheOtherIsKilled) {
  KillTheServingServerAndMove();
  ASSERT_TRUE(cluster.RestartServer(1 - serving));
  KillTheServingServerAndMove();
  EXPECT_EQ(service->getFailoverTicket(), 2u);
}

// The same road over SSL with a plain-IIOP discovery and "mixed": the cluster
// connects by both and accepts SSL only. Every process presents a
// certificate of the trusted CA (ca.pem), the servers and the stand-in CMS
// server.pem through VLE_CMDLINE, this client client.pem through its KVR
// values. Strangers call killServer(0xFFFF) from processes of their own.
class ManagedStoreOverSsl : public ManagedStoreOnTwoServers {
 protected:
  static void SetUpTestSuite() { certs = std::make_unique<ZepTest::TestCertificates>(); }
  static void TearDownTestSuite() { certs.reset(); }

  ManagedStoreOverSsl()
      : ManagedStoreOnTwoServers("-protocol=mixed -ssl_certdir=" + certs->dir() +
                                 " -ssl_mycertificate=server.pem -ssl_trustedcertificate=ca.pem"
                                 " -ssl_mykey=server.key -ssl_mykey_passphrase=pass.txt") {}

  // The library's stages on the KVR values, the ORB on 127.0.0.1 only; the
  // manager takes that ORB.
  void StartOrb() override {
    ASSERT_EQ("", certs->error());
    SRegistry::UseInMemoryStoreForTesting();
    KVRRegistry kvr(u"");
    const std::map<std::u16string, std::string> values = {
        {u"CommunicationProtocol", "mixed"}, {u"SSLCertDirectory", certs->dir()},
        {u"SSLCertificate", "client.pem"},   {u"SSLTrustCertificate", "ca.pem"},
        {u"SSLKey", "client.key"},           {u"SSLPassphrase", "pass.txt"}};
    for (const auto& [name, value] : values) kvr.WriteValue(SWCharString(std::u16string_view(name)), Wide(value));
    const CParamLineArgs args;
    OBProperties::init();
    OCI_Config::Initialize_BeforeORBInit(args, kvr, OCI_Config::ServerType_Client);
    const char* argv[] = {"client", "-ORBendPoint", "giop:ssl:127.0.0.1:", "-ORBclientCallTimeOutPeriod", "20000",
                          "-ORBclientConnectTimeOutPeriod", "20000", nullptr};
    int argc = 7;
    CORBA::ORB_var orb = CORBA_ORB_init(argc, const_cast<char**>(argv));
    OCI_Config::Initialize_BeforeBOAInit(args, kvr);
    CORBA::BOA_var boa = orb->BOA_init(argc, const_cast<char**>(argv), "omniORB4_BOA");
    OCI_Config::Initialize_AfterORBBOAInit(args, kvr, orb, boa);
    ServiceMgrFactory::init();
  }

  // What killServer(0xFFFF) from another process with these arguments answered.
  std::string KillServerFrom(const std::vector<std::string>& caller) {
    std::vector<std::string> args{cluster.server(serving).factoryIor()};
    args.insert(args.end(), caller.begin(), caller.end());
    ZepTest::ChildProcess peer(std::string(std::getenv("ZEP_TEST_BIN_DIR")) + "/zepframework_killserver_peer", args);
    const std::string answer = peer.ReadLine(std::chrono::seconds(30)).value_or("(no answer)");
    EXPECT_EQ(peer.Finish(std::chrono::seconds(10)), 0);
    return answer;
  }

  static inline std::unique_ptr<ZepTest::TestCertificates> certs;
};

TEST_F(ManagedStoreOverSsl, MovesToTheOtherServerWhenItsServerIsKilled) {
  KillTheServingServerAndMove();
  EXPECT_EQ(service->getFailoverTicket(), 1u);
}

TEST_F(ManagedStoreOverSsl, AStrangersKillServerIsRefusedAndTheServerServesOn) {
  const std::string dir = certs->dir();
  const struct {
    const char* name;
    std::vector<std::string> caller;
  } strangers[] = {
      {"plain GIOP at the SSL port", {"plain"}},
      {"a certificate of another CA", {dir, "rogue.pem", "rogue.key"}},
      {"an expired certificate of the trusted CA", {dir, "expired.pem", "expired.key"}},
  };
  for (const auto& stranger : strangers) {
    SCOPED_TRACE(stranger.name);
    const std::string answer = KillServerFrom(stranger.caller);
    // Refused in the handshake, or the connection closed right after it.
    EXPECT_TRUE(answer == "CORBA::TRANSIENT" || answer == "CORBA::COMM_FAILURE") << answer;
    EXPECT_EQ(Query(service, kStoreQuery), cluster.serverName(serving));
  }
  // The same call with a trusted certificate stops the server: its output
  // ends as it exits, and the service's next call fails.
  EXPECT_EQ(KillServerFrom({dir, "client.pem", "client.key"}), "stopped");
  EXPECT_EQ(cluster.server(serving).NextLine(), std::nullopt);
  EXPECT_THROW(Query(service, kStoreQuery), CORBA::SystemException);
}

// The CMS of a session is killed and both servers restart at new addresses,
// so only the cluster's other CMS knows where they are. The proxied call
// that finds its stub dead marks the CMS failed and moves the session to the
// other CMS, logged on there with its failover token, within that call.
TEST(ServiceMgrEndToEnd, TheCallThatFindsItsCmsDeadMovesTheSessionToTheOtherCms) {
  StandInCluster cluster({"demo.First", "demo.Second"}, 2);
  ASSERT_EQ("", cluster.error());
  SLogCapture capture;
  StartManager();
  const CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  ASSERT_TRUE(manager);
  const std::string firstCms = cluster.cms(0).name();
  const std::string secondCms = cluster.cms(1).name();
  const Session session = LogOn(*manager, firstCms, cluster.logon());
  StoreHelpers helpers;
  ServerSpec::Ptr spec(new ServerSpec(u"", Wide(StandInCluster::kKind), Wide(firstCms)));
  const ManagedService::Ptr service = manager->getManagedService(
      IManagedService::NO_ID, NativeChar_Services::ZEPi_IInfoStore, spec, session.uri, session.token, helpers);
  ASSERT_TRUE(service);
  FailoverCallWrapper wrapper(service, "test");
  ASSERT_FALSE(QueryThrough(wrapper).empty());

  cluster.cms(0).Kill();
  ASSERT_TRUE(cluster.RestartServer(0));
  ASSERT_TRUE(cluster.RestartServer(1));
  const Clock::time_point start = Clock::now();
  const std::string answer = QueryThrough(wrapper);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  EXPECT_TRUE(answer == cluster.serverName(0) || answer == cluster.serverName(1)) << answer;
  EXPECT_EQ(Narrow(service->getCMS().view()), secondCms);
  const std::vector<std::string> lines = cluster.cms(1).LinesThrough("token logon granted session #1");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "token logon granted session #1");
  const std::string newUri = Narrow(service->getURI().view());
  const std::string newToken = Narrow(service->getToken().view());
  EXPECT_EQ(newUri.rfind("yorv:iiop://" + secondCms + ";SI_SESSIONID=", 0), 0u) << newUri;
  EXPECT_EQ(newToken.rfind(secondCms + "@", 0), 0u);
  ExpectNoSecretIn(capture, {session.sessionId, session.failoverToken, newUri.substr(newUri.rfind('=') + 1),
                             newToken.substr(secondCms.size() + 1), cluster.logon().password()});
  std::cout << "the call that moved the session to the other CMS took " << took.count() << " ms\n";
  ServiceMgrFactory::release();
}

size_t ProbeFailures(const SLogCapture& capture, const std::string& server) {
  size_t count = 0;
  for (const STraceRecord& trace : capture.Traces()) {
    const std::string text = Narrow(trace.text.view());
    const bool probe = text.find("failed its probe") != std::string::npos ||
                       text.find("server probably has crashed") != std::string::npos;
    if (probe && text.find(server) != std::string::npos) ++count;
  }
  return count;
}

// The serving server is killed and the other stopped (it accepts and never
// answers): the call probes the stopped one once, within P, and ends with
// code 16, no server being live. When the killed one is back at a new
// address, the next call reaches it without asking the stopped one again.
TEST_F(ManagedStoreOnTwoServers, AStoppedServerCostsOneProbeAndTheNextCallerSkipsIt) {
  FailoverCallWrapper wrapper(service, "test");
  const size_t stopped = 1 - serving;
  cluster.server(stopped).Pause();
  cluster.server(serving).Kill();
  SLogCapture probes;
  const Clock::time_point start = Clock::now();
  try {
    QueryThrough(wrapper);
    ADD_FAILURE() << "no server is live";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(e.errCode(), ZEPFrameworkException::RECONNECT_FAILED);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  EXPECT_EQ(ProbeFailures(probes, cluster.serverName(stopped)), 1u);

  ASSERT_TRUE(cluster.RestartServer(serving));
  probes.Clear();
  EXPECT_EQ(QueryThrough(wrapper), cluster.serverName(serving));
  EXPECT_EQ(ProbeFailures(probes, cluster.serverName(stopped)), 0u);
  cluster.server(stopped).Resume();
  std::cout << "the call that probed the stopped server took " << took.count() << " ms (P = " << kProbeTimeoutMs
            << " ms)\n";
}

// One thread's build probes a stopped server (its record failed before, the
// CMS reports it alive, and no other server is valid) for P; eight threads
// looking servers up meanwhile are not held behind it: each finishes lookups
// while the probe runs.
TEST_F(ManagedStoreOnTwoServers, EightThreadsAreNotHeldBehindOneProbe) {
  auto* controllerManager = dynamic_cast<ServiceMgr*>(manager.get());
  ASSERT_NE(controllerManager, nullptr);
  const size_t stopped = 1 - serving;
  const SWCharString kind = Wide(StandInCluster::kKind);
  const SWCharString cms = Wide(cluster.cms(0).name());
  const ServerSpec::Ptr stoppedSpec(new ServerSpec(Wide(cluster.serverName(stopped)), kind, cms, false));
  const ServerSpec::Ptr servingSpec(new ServerSpec(Wide(cluster.serverName(serving)), kind, cms));
  controllerManager->validateServer(stoppedSpec, SWCharString());
  cluster.server(stopped).Pause();
  cluster.server(serving).Kill();
  controllerManager->invalidateServer(stoppedSpec, SWCharString());
  controllerManager->invalidateServer(servingSpec, SWCharString());

  std::atomic<bool> stop{false};
  std::vector<std::vector<Clock::time_point>> done(8);
  std::vector<std::thread> lookups;
  for (auto& times : done)
    lookups.emplace_back([&] {
      while (!stop) {
        controllerManager->hasValidServer(servingSpec);
        times.push_back(Clock::now());
      }
    });
  const Clock::time_point probeStart = Clock::now();
  EXPECT_THROW(controllerManager->validateServer(stoppedSpec, SWCharString()), ZEPFrameworkException);
  const Clock::time_point probeEnd = Clock::now();
  stop = true;
  for (std::thread& thread : lookups) thread.join();
  cluster.server(stopped).Resume();

  EXPECT_GE(probeEnd - probeStart, std::chrono::milliseconds(kProbeTimeoutMs));
  const Clock::time_point from = probeStart + (probeEnd - probeStart) / 4;
  const Clock::time_point to = probeEnd - (probeEnd - probeStart) / 4;
  for (size_t i = 0; i < done.size(); ++i) {
    const bool during = std::any_of(done[i].begin(), done[i].end(),
                                    [&](const Clock::time_point& t) { return t > from && t < to; });
    EXPECT_TRUE(during) << "thread " << i << " was held behind the probe";
  }
}

// A lookup that fails names what was asked (the kind, and the CMS) and
// traces why: none of this kind, an unreachable or a silent CMS.
TEST(ServiceMgrEndToEnd, ALookupFailureNamesWhatWasAsked) {
  ZepTest::StandInCluster cluster{{"demo.First"}};
  ASSERT_EQ("", cluster.error());
  StartManager();
  CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  ASSERT_TRUE(manager);
  const ZepTest::LoopbackListener silent;
  const std::string cms = cluster.cms(0).name();
  const ZepTest::RefusingLoopbackPort refusing;
  const std::string down = refusing.address();
  const std::string quiet = "127.0.0.1:" + std::to_string(silent.port());
  const std::string kind = ZepTest::StandInCluster::kKind;
  const struct {
    const char* name;
    std::string kind;
    std::string cms;
    std::string text;
    std::string trace;
  } cases[] = {
      {"unknown kind", "nosuchkind", cms,
       "No object reference could be obtained for the server of kind \"nosuchkind\" (CMS " + cms + ").",
       "none of this kind: nosuchkind at the CMS " + cms},
      {"cms down", kind, down, "No object reference could be obtained for the server " + down + ".",
       "the CMS " + down + " is unreachable"},
      {"cms silent", kind, quiet, "No object reference could be obtained for the server " + quiet + ".",
       "the CMS " + quiet + " is silent"},
      {"cms without port", kind, "127.0.0.1", "No object reference could be obtained for the server 127.0.0.1.",
       "the CMS 127.0.0.1 is unreachable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SLogCapture capture;
    try {
      CORBA::Object_var service = manager->getUnmanagedService(
          NativeChar_Services::ZEPi_IInfoStore, ServerSpec::Ptr(new ServerSpec(u"", Wide(c.kind), Wide(c.cms))),
          SWCharString());
      ADD_FAILURE() << "no failure";
    } catch (const ZEPFrameworkException& e) {
      EXPECT_EQ(e.errCode(), ZEPFrameworkException::NOT_FOUND);
      EXPECT_EQ(Narrow(e.toString()), c.text);
    }
    bool traced = false;
    std::string traces;
    for (const STraceRecord& trace : capture.Traces()) {
      traced = traced || Narrow(trace.text).find(c.trace) != std::string::npos;
      traces += "\n  " + Narrow(trace.text);
    }
    EXPECT_TRUE(traced) << c.trace << " not among the traces:" << traces;
  }
  manager.reset();
  ServiceMgrFactory::release();
}

}  // namespace
