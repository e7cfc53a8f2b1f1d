// The service manager's operations over real processes: the stand-in CMS as
// the directory, demo servers and the service manager peer
// (servicemgr_peer.cpp) as the servers whose factories hand out services.
// The manager is the real one over the test's ORB.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <pingernames.h>
#include <zepframework/cmsserverhandler.h>
#include <zepframework/rawcmsdirectory.h>
#include <zepframework/rawsocketdirectory.h>
#include <zepframework/serverkinds.h>
#include <zepframework/serversession.h>
#include <zeplibhelper/propwireobject.h>
#include <zeplibhelper/zepframeworkexception.h>
#include <support/demoserver.h>
#include <support/orbfixture.h>
#include <support/standincms.h>
#include <support/testservicemgr.h>
#include <support/widetext.h>

#include "../../../libs/cpp/zepframework/lock/mrwlockhelper.h"
#include "../../../libs/cpp/zepframework/manager/servicemgr.h"
#include "../frameworktest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

constexpr int32_t SI_SERVICE_ID = 2903;
constexpr const char* kPeerKind = "Peer";
const SWCharString kUserUri = u"yorv:iiop://;SI_SESSIONID=424242";

// The real manager; its ORB is the test's.
class OrbServiceMgr : public ServiceMgr {
 public:
  CORBA::ORB_ptr getORB() override { return CORBA::ORB::_duplicate(ZepTest::TestOrb()); }
  using ServiceMgr::controller;
};

struct Server {
  std::string name;
  std::string kind;
  std::string ior;
};

// The stand-in's table: the servers under ids from 201 on.
std::string Table(const std::vector<Server>& servers) {
  std::string list;
  int id = 200;
  for (const Server& s : servers) {
    list += std::string(list.empty() ? "" : ", ") + R"({"id": )" + std::to_string(++id) + R"(, "name": ")" + s.name +
            R"(", "server": ")" + s.name + R"(", "kind": ")" + s.kind + R"(", "ior": ")" + s.ior + R"("})";
  }
  return R"({"cluster": "managercluster", "servers": [)" + list + "]}";
}

// Every trace so far; none may show the user URI.
std::vector<std::string> TracesWithoutTheUri(const SLogCapture& capture) {
  std::vector<std::string> texts;
  for (const auto& trace : capture.Traces()) {
    texts.push_back(ZepTest::Narrow(trace.text));
    EXPECT_EQ(texts.back().find("424242"), std::string::npos) << "a trace shows the user URI: " << texts.back();
  }
  return texts;
}

// The reasons of the failures getUnmanagedService traced as worth a retry.
std::vector<std::string> RetriedFailures(const SLogCapture& capture) {
  std::vector<std::string> reasons;
  for (const std::string& text : TracesWithoutTheUri(capture)) {
    if (text.find("getUnmanagedService(): transient failure") == 0 ||
        text.find("getUnmanagedService(): communication failure") == 0)
      reasons.push_back(text.substr(text.find(", reason=") + 9));
  }
  return reasons;
}

// A fresh manager over the stand-in, reachable through ServiceMgrFactory.
class ManagerOverCms {
 public:
  ManagerOverCms() : manager_(new OrbServiceMgr), installed_(manager_) {
    manager_->setBootstrapDirectory(IDirectory::Ptr(new RawSocketDirectory()));
    manager_->setDirectory(IDirectory::Ptr(new RawCMSDirectory()));
  }
  OrbServiceMgr* operator->() const { return manager_.get(); }
  OrbServiceMgr* get() const { return manager_.get(); }

 private:
  CSmartRefCountPtr<OrbServiceMgr> manager_;
  ZepTest::ScopedServiceMgr installed_;
};

ServerSpec::Ptr Spec(const std::string& name, const std::string& kind, const ZepTest::StandInCms& cms) {
  return ServerSpec::Ptr(new ServerSpec(ZepTest::Wide(name), ZepTest::Wide(kind), ZepTest::Wide(cms.name())));
}

// The peer's three factories and the lines it prints.
class ManagerPeer {
 public:
  enum Factory { PLAIN, EX, FORBIDDING };
  static constexpr const char* kNames[] = {"plain", "ex", "forbidding"};
  static constexpr const char* kServers[] = {"peer.Plain", "peer.Ex", "peer.Forbidding"};

  ManagerPeer() : peer_(ZepTest::StartPeer("zepframework_servicemgr_peer", 3)) {}
  const std::string& error() const { return peer_.error; }
  std::vector<Server> servers() const {
    std::vector<Server> servers;
    for (int f = PLAIN; f <= FORBIDDING; ++f) servers.push_back({kServers[f], kPeerKind, peer_.iors[f]});
    return servers;
  }
  // The lines the peer printed since the last call: a versionInfo call on
  // `factory` marks their end.
  std::vector<std::string> Calls(Factory factory = PLAIN) {
    CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(peer_.iors[factory].c_str());
    ImplServ_YORVFactory_var asked = ImplServ_YORVFactory::_narrow(object);
    CORBA::WString_var ignored = asked->versionInfo();
    const std::string marker = std::string(kNames[factory]) + " versionInfo";
    std::vector<std::string> lines;
    while (std::optional<std::string> line = peer_.process->ReadLine(std::chrono::seconds(10))) {
      if (*line == marker) break;
      lines.push_back(*line);
    }
    return lines;
  }

 private:
  ZepTest::Peer peer_;
};

// Runs `call`, which must throw a ZEPFrameworkException; answers it.
template <class F>
std::optional<ZEPFrameworkException> FrameworkFailure(F&& call) {
  try {
    call();
  } catch (const ZEPFrameworkException& e) {
    return e;
  }
  return std::nullopt;
}

std::vector<std::string> Params(const ZEPFrameworkException& e) {
  std::vector<std::string> params;
  for (const SWCharString& param : e.getSubstParam()) params.push_back(ZepTest::Narrow(param));
  return params;
}

TEST(ServiceMgrProcess, ARefusingFactoryGivesCode5AndInvalidatesTheServer) {
  ZepTest::DemoServer server({"--name", "demo.Refusing", "--refuse"});
  ASSERT_EQ("", server.error());
  ZepTest::StandInCms cms(Table({{"demo.Refusing", "Refusing", server.factoryIor()}}));
  ASSERT_EQ("", cms.error());
  ManagerOverCms manager;
  ServerSpec::Ptr spec = Spec("demo.Refusing", "Refusing", cms);

  const auto failure = FrameworkFailure([&] { CORBA::Object_var s = manager->getUnmanagedService(u"InfoStore", spec, kUserUri); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->errCode(), ZEPFrameworkException::CMS_DOWN);
  EXPECT_EQ(ZepTest::Narrow(failure->details()), "This server refuses service");
  EXPECT_EQ(failure->getResId(), 61306u);
  EXPECT_EQ(Params(*failure), (std::vector<std::string>{"InfoStore", "demo.Refusing", cms.name()}));
  EXPECT_EQ(ZepTest::Narrow(spec->getServiceName()), "InfoStore");
  EXPECT_FALSE(manager->hasValidServer(spec));
}

// Alone, or beside another valid server of its kind (which a retry's
// validation may answer with, leaving the restarted server's record old).
TEST(ServiceMgrProcess, AServerRestartedElsewhereIsReachedThroughItsRebuiltRecord) {
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "beside another server" : "the only server");
    auto server = std::make_unique<ZepTest::DemoServer>(std::vector<std::string>{"--name", "demo.Solo"});
    ASSERT_EQ("", server->error());
    std::unique_ptr<ZepTest::DemoServer> other;
    if (beside) {
      other = std::make_unique<ZepTest::DemoServer>(std::vector<std::string>{"--name", "demo.Other"});
      ASSERT_EQ("", other->error());
    }
    const auto table = [&](const std::string& ior) {
      std::vector<Server> servers{{"demo.Solo", "Solo", ior}};
      if (other) servers.push_back({"demo.Other", "Solo", other->factoryIor()});
      return Table(servers);
    };
    ZepTest::StandInCms cms(table(server->factoryIor()));
    ASSERT_EQ("", cms.error());
    ManagerOverCms manager;
    ServerSpec::Ptr spec = Spec("demo.Solo", "Solo", cms);
    CORBA::Object_var first = manager->getUnmanagedService(u"InfoStore", spec, kUserUri);
    ASSERT_FALSE(CORBA::is_nil(first));
    if (other) {  // its record filed too
      CORBA::Object_var served = manager->getUnmanagedService(u"InfoStore", Spec("demo.Other", "Solo", cms), kUserUri);
      ASSERT_FALSE(CORBA::is_nil(served));
    }

    server.reset();  // stopped; its record still names its old address
    ZepTest::DemoServer restarted({"--name", "demo.Solo"});
    ASSERT_EQ("", restarted.error());
    cms.WriteTable(table(restarted.factoryIor()));

    SLogCapture capture;
    CORBA::Object_var again;
    const auto failure = FrameworkFailure([&] { again = manager->getUnmanagedService(u"InfoStore", spec, kUserUri); });
    ASSERT_FALSE(failure) << "code " << failure->errCode() << ": " << ZepTest::Narrow(failure->details());
    ASSERT_FALSE(CORBA::is_nil(again));
    EXPECT_EQ(RetriedFailures(capture).size(), 1u) << "reached without a retry";
    EXPECT_EQ(ZepTest::Narrow(spec->getName()), "demo.Solo");
    EXPECT_TRUE(manager->hasValidServer(spec));
  }
}

// A spec of the bootstrap cluster names its CMS in the CMS field; such a
// record lives while a directory is asked through it. A retry asks that
// CMS's discovery listener again, not its directory (which would drop the
// record).
TEST(ServiceMgrProcess, ABootstrapSpecIsRetriedThroughTheBootstrapListOfItsCms) {
  auto cms = std::make_unique<ZepTest::StandInCms>(Table({}));
  ASSERT_EQ("", cms->error());
  const std::string cmsName = cms->name();
  ManagerOverCms manager;
  const auto fileBootstrapRecord = [&] {
    MRWLockHelper<ServiceMgr> held(manager.get(), MRWLockHelper<ServiceMgr>::WRITE);
    manager->controller().buildBootstrapCMSInfo(ZepTest::Wide(cmsName));
  };
  fileBootstrapRecord();
  const SWCharString serverUri = SessionManager::getServerSession()->getUserURI();
  ServerSpec::Ptr spec(
      new ServerSpec(u"", ServerKinds::CMS, ZepTest::Wide(cmsName), CMSServerHandler::BOOTSTRAP_CLUSTER));
  CORBA::Object_var first = manager->getUnmanagedService(u"Pinger", spec, serverUri);
  ASSERT_FALSE(CORBA::is_nil(first));

  // Back on the same discovery port, its factory at a new address.
  const std::string port = std::to_string(cms->port());
  ASSERT_EQ(cms->Stop(), 0);
  cms = std::make_unique<ZepTest::StandInCms>(Table({}), std::vector<std::string>{"--port", port});
  ASSERT_EQ("", cms->error());
  ASSERT_EQ(cms->name(), cmsName);

  SLogCapture capture;
  CORBA::Object_var again;
  const auto failure = FrameworkFailure([&] { again = manager->getUnmanagedService(u"Pinger", spec, serverUri); });
  ASSERT_FALSE(failure) << "code " << failure->errCode() << ": " << ZepTest::Narrow(failure->details());
  EXPECT_EQ(RetriedFailures(capture).size(), 1u) << "reached without a retry";
  Pinger_var pinger = Pinger::_narrow(again);
  ASSERT_FALSE(CORBA::is_nil(pinger));
  pinger->Ping(7);  // marks the end of what the retry made the CMS do
  EXPECT_EQ(cms->LinesThrough("ping 7"), (std::vector<std::string>{"ping 7"})) << "the CMS's directory was asked";
}

TEST(ServiceMgrProcess, ASpecNamingAServerKilledForGoodEndsInCode5) {
  ZepTest::DemoServer dead({"--name", "demo.Dead"});
  ZepTest::DemoServer live({"--name", "demo.Live"});
  ASSERT_EQ("", dead.error());
  ASSERT_EQ("", live.error());
  ZepTest::StandInCms cms(
      Table({{"demo.Dead", "Pair", dead.factoryIor()}, {"demo.Live", "Pair", live.factoryIor()}}));
  ASSERT_EQ("", cms.error());
  ManagerOverCms manager;
  ServerSpec::Ptr spec = Spec("demo.Dead", "Pair", cms);
  CORBA::Object_var first = manager->getUnmanagedService(u"InfoStore", spec, kUserUri);
  ASSERT_FALSE(CORBA::is_nil(first));

  dead.Kill();
  SLogCapture capture;
  const auto failure = FrameworkFailure([&] { CORBA::Object_var s = manager->getUnmanagedService(u"InfoStore", spec, kUserUri); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->errCode(), ZEPFrameworkException::CMS_DOWN);
  EXPECT_EQ(failure->getResId(), 61306u);
  EXPECT_EQ(Params(*failure), (std::vector<std::string>{"InfoStore", "demo.Dead", cms.name()}));
  const std::vector<std::string> reasons = RetriedFailures(capture);
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_EQ(ZepTest::Narrow(failure->details()), reasons.front());

  // What a session does next: move the spec to the other server.
  manager->redirectServer(spec, kUserUri);
  EXPECT_EQ(ZepTest::Narrow(spec->getName()), "demo.Live");
  CORBA::Object_var moved = manager->getUnmanagedService(u"InfoStore", spec, kUserUri);
  EXPECT_FALSE(CORBA::is_nil(moved));
}

// Process-wide call and connect time-outs for a scope (the first call on a
// new connection is bounded by the connect time-out); the test's own after it.
class ShortTimeouts {
 public:
  explicit ShortTimeouts(uint32_t ms) { Set(ms); }
  ~ShortTimeouts() { Set(static_cast<uint32_t>(std::stoul(ZepTest::kCallTimeoutMs))); }
  ShortTimeouts(const ShortTimeouts&) = delete;
  ShortTimeouts& operator=(const ShortTimeouts&) = delete;

 private:
  static void Set(uint32_t ms) {
    omniORB::setClientCallTimeout(ms);
    omniORB::setClientConnectTimeout(ms);
  }
};

TEST(ServiceMgrProcess, FailuresThatAreNotRetriedPassThrough) {
  ManagerPeer peer;
  ASSERT_EQ("", peer.error());
  ZepTest::DemoServer silent({"--name", "demo.Silent"});
  ASSERT_EQ("", silent.error());
  std::vector<Server> servers = peer.servers();
  servers.push_back({"demo.Silent", "Silent", silent.factoryIor()});
  ZepTest::StandInCms cms(Table(servers));
  ASSERT_EQ("", cms.error());
  silent.Pause();  // accepts connections, answers nothing

  constexpr uint32_t kCallTimeoutMs = 1500;
  // The silent server fails the factory's probe (bounded by P) and is marked
  // failed; the forbidding one answers the probe and refuses the request.
  const struct {
    const char* server;
    const char* kind;
    const char* exception;
    bool stillValid;
  } cases[] = {
      {"peer.Forbidding", kPeerKind, "NO_PERMISSION", true},
      {"demo.Silent", "Silent", "TIMEOUT", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    ManagerOverCms manager;
    manager->setProbeTimeout(kCallTimeoutMs / 2);
    ServerSpec::Ptr spec = Spec(c.server, c.kind, cms);
    // The discovery runs first, under the test's own time-outs: a loaded
    // machine may take longer than the short ones over it.
    ASSERT_FALSE(manager->getYORVFactoryIOR(spec, kUserUri).isEmpty());
    std::string thrown;
    const auto start = std::chrono::steady_clock::now();
    {
      ShortTimeouts bounded(kCallTimeoutMs);
      try {
        CORBA::Object_var service = manager->getUnmanagedService(u"InfoStore", spec, kUserUri);
      } catch (const CORBA::SystemException& e) {
        thrown = e._name();
      }
    }
    EXPECT_EQ(thrown, c.exception);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2 * kCallTimeoutMs))
        << "tried more than once";
    EXPECT_EQ(manager->hasValidServer(spec), c.stillValid);
  }
  EXPECT_EQ(peer.Calls(ManagerPeer::FORBIDDING), (std::vector<std::string>{"forbidding newService InfoStore uri="}));
  silent.Resume();
}

// The peer's factories filed in the stand-in's table beside a server without
// an IOR, and a fresh manager over it.
class ServiceMgrPeerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ("", peer.error());
    std::vector<Server> servers = peer.servers();
    servers.push_back({"peer.NoIor", kPeerKind, ""});
    cms.emplace(Table(servers));
    ASSERT_EQ("", cms->error());
    manager.emplace();
  }
  ServerSpec::Ptr PeerSpec(ManagerPeer::Factory factory) const {
    return Spec(ManagerPeer::kServers[factory], kPeerKind, *cms);
  }

  ManagerPeer peer;
  std::optional<ZepTest::StandInCms> cms;
  std::optional<ManagerOverCms> manager;
};

TEST_F(ServiceMgrPeerTest, TheUserUriGoesOnlyToTheCms) {
  SLogCapture capture;

  // The stand-in refuses a URI naming a session it did not open: the URI reached it.
  ServerSpec::Ptr central(new ServerSpec(u"", ServerKinds::CMS, ZepTest::Wide(cms->name())));
  const auto failure = FrameworkFailure([&] { CORBA::Object_var s = (*manager)->getUnmanagedService(u"Pinger", central, kUserUri); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(ZepTest::Narrow(failure->details()), "This central server knows no such session");
  bool refused = false;
  while (std::optional<std::string> line = cms->NextLine(std::chrono::seconds(10)))
    if ((refused = *line == "refused a request of an unknown session")) break;
  EXPECT_TRUE(refused);
  const SWCharString serverUri = SessionManager::getServerSession()->getUserURI();
  central.reset(new ServerSpec(u"", ServerKinds::CMS, ZepTest::Wide(cms->name())));
  CORBA::Object_var pinger = (*manager)->getUnmanagedService(u"Pinger", central, serverUri);
  EXPECT_FALSE(CORBA::is_nil(pinger));

  for (ManagerPeer::Factory factory : {ManagerPeer::PLAIN, ManagerPeer::EX}) {
    CORBA::Object_var store =
        (*manager)->getUnmanagedService(u"InfoStore", PeerSpec(factory), kUserUri);
    EXPECT_FALSE(CORBA::is_nil(store));
  }
  EXPECT_EQ(peer.Calls(), (std::vector<std::string>{"plain newService InfoStore uri=",
                                                    "ex newServiceEx InfoStore uri= request="}));
  TracesWithoutTheUri(capture);
}

TEST_F(ServiceMgrPeerTest, TheCookieRoundTripsThroughAnExFactoryOnly) {
  const CPropWireObject::Ptr bag(new CPropWireObject());
  bag->SetProperty(SI_SERVICE_ID, SWCharString(u"svc.7"));
  const std::string cookieBag = bag->MakeURLA(0, 0).c_str();

  const struct {
    ManagerPeer::Factory factory;
    const char16_t* cookie;
    std::string call;  // as the peer prints it
    const char* cookieAfter;
  } cases[] = {
      {ManagerPeer::EX, u"", "ex newServiceEx InfoStore uri= request=", "issued-by-peer"},
      {ManagerPeer::EX, IManagedService::NO_ID, "ex newServiceEx InfoStore uri= request=", "issued-by-peer"},
      {ManagerPeer::EX, IManagedService::LB_ID, "ex newServiceEx InfoStore uri= request=", "issued-by-peer"},
      {ManagerPeer::EX, u"svc.7", "ex newServiceEx InfoStore uri= request=" + cookieBag, "svc.7"},
      {ManagerPeer::PLAIN, u"svc.7", "plain newService InfoStore uri=", "svc.7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ZepTest::Narrow(SWCharString(c.cookie)) + " to " + ManagerPeer::kNames[c.factory]);
    ServerSpec::Ptr spec = PeerSpec(c.factory);
    spec->setCookie(c.cookie);
    CORBA::Object_var store = (*manager)->getUnmanagedService(u"InfoStore", spec, kUserUri);
    EXPECT_FALSE(CORBA::is_nil(store));
    EXPECT_EQ(ZepTest::Narrow(spec->getCookie()), c.cookieAfter);
    EXPECT_EQ(peer.Calls(c.factory), (std::vector<std::string>{c.call}));
  }
}

TEST_F(ServiceMgrPeerTest, TheNameCachesFillOnce) {
  using Names = std::vector<std::string>;
  const auto serverServices = [&](ManagerPeer::Factory factory, bool adminOnly, Names given) {
    IServiceMgr::NameSet names;
    for (const std::string& name : given) names.insert(ZepTest::Wide(name));
    (*manager)->getServerServices(PeerSpec(factory), kUserUri, adminOnly, names);
    Names out;
    for (const SWCharString& name : names) out.push_back(ZepTest::Narrow(name));
    return out;
  };

  const Names all{"InfoStore", "InfoStoreAdmin", "ZEPAdministrator"};
  EXPECT_EQ(serverServices(ManagerPeer::PLAIN, false, {"Gone"}), all);
  EXPECT_EQ(serverServices(ManagerPeer::PLAIN, false, {}), all);
  EXPECT_EQ(serverServices(ManagerPeer::PLAIN, true, {"Mine"}), (Names{"InfoStoreAdmin", "Mine"}));
  ServerSpec::Ptr plain = PeerSpec(ManagerPeer::PLAIN);
  EXPECT_TRUE((*manager)->isServiceHosted(u"InfoStore", plain, kUserUri));
  EXPECT_FALSE((*manager)->isServiceHosted(u"infostore", plain, kUserUri));
  // Not a CMS, so the administrator gets no URI either.
  EXPECT_EQ(peer.Calls(), (Names{"plain getServices", "plain newService ZEPAdministrator uri=", "admin getServices"}));

  // A nil administrator: reported, nothing stored, so the next call asks again.
  SLogCapture capture;
  const Names offered{"InfoStore", "ZEPAdministrator"};
  EXPECT_EQ(serverServices(ManagerPeer::EX, false, {}), offered);
  EXPECT_EQ(serverServices(ManagerPeer::EX, false, {}), offered);
  const frameworktest::Report nilAdmin{"ServiceMgr", "false", "admin service object is null"};
  const frameworktest::Report noAdmin{"ServiceMgr", "admin.GetCount()!= 0", "Server should have at least one admin service"};
  EXPECT_EQ(frameworktest::Reports(capture), (std::vector<frameworktest::Report>{nilAdmin, noAdmin, nilAdmin, noAdmin}));
  EXPECT_EQ(peer.Calls(ManagerPeer::EX), (Names{"ex getServices", "ex newService ZEPAdministrator uri=",
                                                "ex newService ZEPAdministrator uri="}));

  // A factory that lists no administrator is not asked for one.
  capture.Clear();
  EXPECT_EQ(serverServices(ManagerPeer::FORBIDDING, false, {}), (Names{"InfoStore"}));
  EXPECT_EQ(frameworktest::Reports(capture), (std::vector<frameworktest::Report>{noAdmin}));
  EXPECT_EQ(peer.Calls(ManagerPeer::FORBIDDING), (Names{"forbidding getServices"}));
}

TEST_F(ServiceMgrPeerTest, AServerWithoutAnIorHasNoFactory) {
  ServerSpec::Ptr spec = Spec("peer.NoIor", kPeerKind, *cms);
  ImplServ_YORVFactory_var factory = (*manager)->getYORVFactory(kUserUri, spec);
  EXPECT_TRUE(CORBA::is_nil(factory));
  CORBA::Object_var service = (*manager)->getUnmanagedService(u"InfoStore", spec, kUserUri);
  EXPECT_TRUE(CORBA::is_nil(service));
  EXPECT_FALSE((*manager)->isServiceHosted(u"InfoStore", spec, kUserUri));
}

}  // namespace
