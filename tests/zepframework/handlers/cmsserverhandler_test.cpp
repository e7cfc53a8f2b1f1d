// The central-server handler against the stand-in CMS: the bootstrap through
// the discovery listener (RawSocketDirectory), the cluster's central servers
// through its InfoStore (RawCMSDirectory) or rows of the test's own, and the
// CMS's pinger.

#include <zepframework/cmsserverhandler.h>

#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

#include <dunlib/csisocket.h>
#include <dunlib/logcapture.h>
#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <pingernames.h>
#include <zepframework/rawcmsdirectory.h>
#include <zepframework/rawsocketdirectory.h>
#include <zeplibhelper/apsclustermembersregistry.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "../frameworktest.h"
#include "serverhandlertest.h"
#include "support/freeport.h"
#include "support/orbfixture.h"
#include "support/scratchfolder.h"
#include "support/standincms.h"
#include "support/testservicemgr.h"
#include "testsupport/environment.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace serverhandlertest;
using ZepTest::Narrow;
using ZepTest::StandInCms;
using ZepTest::Wide;

namespace {

constexpr int VALID = AbstractServerHandler::VALID;
constexpr const char* kCluster = "@zepcluster";

// Reaches a central server's services the way the controller does: through
// the handler's cache, the factory IOR of the CMS found there, and newService.
class HandlerServiceMgr : public ZepTest::TestServiceMgr {
 public:
  using TestServiceMgr::TestServiceMgr;
  // Has to be set before the first service call, which uses it without a check. The fixture does
  // so in SetUp.
  CMSServerHandler::Ptr handler;

  CORBA::Object_ptr getUnmanagedService(const String& serviceName, const SpecPtr& spec,
                                        const String& userURI) override {
    QBSet::BagSet found;
    SWCharString ior;
    // The order of the two conditions matters: found.begin() may be dereferenced only after the
    // query has found something. If either step fails, the caller gets a nil reference.
    if (!handler->queryServer(spec, true, found) || !handler->getServerIOR(*found.begin(), spec, ior))
      return CORBA::Object::_nil();
    CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(SZEPString(ior).narrow());
    ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
    // The new reference goes straight to the caller, who has to release it under the CORBA rules.
    // The two _var objects above release their own.
    return factory->newService(SZEPString(serviceName).wchar(), SZEPString(userURI).wchar());
  }
};

// The kind is fixed to aps, the kind under which the tests look up central servers.
ServerSpec::Ptr CmsSpec(const std::string& name, const std::string& cms = "", const std::string& cluster = "") {
  return ServerSpec::Ptr(new ServerSpec(Wide(name), u"aps", Wide(cms), Wide(cluster)));
}

class CMSServerHandlerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cms = new StandInCms(R"({"cluster": "zepcluster"})"); }
  static void TearDownTestSuite() {
    delete cms;
    cms = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ("", cms->error());
    // The member list is written to the user registry, so the scratch folder has to be in place
    // before a test calls SetMembers. TearDown removes the setting again.
    ZepTest::SetEnvironmentVariable("ZEP_REGISTRY_DIR", scratch.path().string());
    // The fetch of a pinger during a build goes through the service manager, which looks in this
    // same handler's cache. Both therefore have to be linked before a build.
    manager->handler = handler;
    handler->setBootstrapDirectory(MakeRefCounted<RawSocketDirectory>());
  }
  void TearDown() override { ZepTest::UnsetEnvironmentVariable("ZEP_REGISTRY_DIR"); }

  void SetMembers(const std::string& members) {
    UserAPSClusterMembersRegistry().WriteValue(Wide(kCluster), Wide(members));
  }
  // Hands out the address of a port that refuses connections. The port object stays in dead_ until
  // the fixture ends, so the address remains dead for the whole test.
  std::string DeadMember() { return dead_.emplace_back().address(); }

  // The cache's bags as "alias|server|cluster|validity", sorted.
  std::vector<std::string> Cached() {
    QBSet::BagSet all;
    handler->getServers()->bags(all);
    std::vector<std::string> rows;
    for (const QBSet::BagPtr& bag : all)
      rows.push_back(Text(*bag, SI_APS_NAME) + "|" + Text(*bag, SI_SERVER) + "|" +
                     Text(*bag, serverbags::SI_CLUSTER_NAME) + "|" + std::to_string(Validity(*bag)));
    // The order of the bag set carries no meaning, so the rows are sorted to make them comparable.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The SI_SERVER of the CMS a name finds among the valid ones; "" when none.
  std::string Find(const std::string& name) {
    // An unreadable port makes the query throw, and this helper lets the exception through. The
    // test of the bad port relies on that.
    QBSet::BagSet found;
    handler->queryServer(CmsSpec(name), true, found);
    return found.empty() ? "" : Text(**found.begin(), SI_SERVER);
  }

  // The name may be a single CMS or a cluster such as @zepcluster, whose members are then taken
  // from the registry.
  void Build(IDirectory::Ptr directory, const std::string& cmsName) {
    handler->buildServerInfo(CmsSpec("", cmsName), u"", directory);
  }

  static inline StandInCms* cms = nullptr;
  ZepTest::ScratchFolder scratch{"cmsserverhandler_test"};
  CSmartRefCountPtr<HandlerServiceMgr> manager = MakeRefCounted<HandlerServiceMgr>(ZepTest::TestOrb());
  // Declared after the manager and so destroyed before it, which ends the installation while the
  // manager still exists.
  ZepTest::ScopedServiceMgr installed{manager};
  CMSServerHandler::Ptr handler{new CMSServerHandler()};
  std::list<ZepTest::RefusingLoopbackPort> dead_;  // the ports DeadMember handed out
};

TEST_F(CMSServerHandlerTest, ClusterBootstrapIsReplacedByTheDirectorysRows) {
  // Empty entries between and after the semicolons have to be skipped without counting as members.
  SetMembers(DeadMember() + ";;" + cms->name() + ";");  // the first member fails, the second answers
  Build(MakeRefCounted<RawCMSDirectory>(), kCluster);
  // Filed under its name and, as it was named by an address, its canonical name.
  SWCharString canonical;
  // The canonical name depends on the machine, so it is asked for at run time.
  ASSERT_TRUE(CSISocket::getcanonicalname(u"127.0.0.1", canonical));
  // The colon stays in the text: a name ending in :7401 gives ":7401", ready to be put after the
  // canonical name.
  const std::string port = cms->name().substr(cms->name().rfind(':'));
  // One server gives two bags, which differ only in the alias. The 0 at the end is VALID as Cached
  // prints it. The real cluster name shows that the provisional bag of the bootstrap has gone.
  std::vector<std::string> expected{cms->name() + "|" + cms->name() + "|" + kCluster + "|0",
                                    Narrow(canonical) + port + "|" + cms->name() + "|" + kCluster + "|0"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, Cached());

  EXPECT_EQ(cms->name(), Find(cms->name()));
  QBSet::BagSet cluster;
  // The name x and the CMS y fit no server, so the query succeeds by the cluster alone.
  EXPECT_TRUE(handler->queryCluster(CmsSpec("x", "y", kCluster), true, cluster));
  AbstractServerHandler::SpecArray specs;
  ASSERT_TRUE(handler->serversSpec(CmsSpec("", "", kCluster), u"", IDirectory::Ptr(), specs));
  // The two aliases belong to one server, which must be offered once. Two specs would make a
  // caller try the same CMS twice.
  ASSERT_EQ(1u, specs.size());
  EXPECT_EQ(cms->name(), Narrow(specs[0]->getCMS()));
  EXPECT_EQ(cms->name(), Narrow(specs[0]->getName()));
  EXPECT_EQ(kCluster, Narrow(specs[0]->getCluster()));

  // The CMS's pinger was fetched with it and reaches the stand-in.
  const SWCharString pingIor = handler->getPingIOR(Wide(cms->name()));
  ASSERT_FALSE(pingIor.isEmpty());
  CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(SZEPString(pingIor).narrow());
  PingerEx_var pinger = PingerEx::_narrow(object);
  SeqSessionIds ids;
  ids.length(1);
  ids[0] = L"session7";
  pinger->PingEx(ids);
  std::optional<std::string> line;
  while ((line = cms->NextLine()) && line->compare(0, 5, "ping ") != 0) {
  }
  EXPECT_EQ("ping session7", line.value_or("(none)"));
}

TEST_F(CMSServerHandlerTest, EveryFailingMemberPassesTheLastOnesFailureOn) {
  // Two different dead addresses are needed, since the test tells by the address in the exception
  // which member's failure was passed on.
  const std::string first = DeadMember();
  const std::string last = DeadMember();
  SetMembers(first + ";" + last + ";");
  FakeDirectory::Ptr directory(new FakeDirectory());
  try {
    Build(directory, kCluster);
    FAIL() << "no failure";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(ZEPFrameworkException::NOT_FOUND, e.errCode());
    // Guards the access to the first element below.
    ASSERT_FALSE(e.getSubstParam().empty());
    EXPECT_EQ(last, Narrow(e.getSubstParam()[0]));
  }
  // The directory is asked only after a member has answered the bootstrap, so no call may appear
  // here, and no bag may be left in the cache.
  EXPECT_TRUE(directory->calls.empty());
  EXPECT_TRUE(Cached().empty());
}

TEST_F(CMSServerHandlerTest, ADirectoryFailureRemovesTheProvisionalBag) {
  FakeDirectory::Ptr directory(new FakeDirectory());
  directory->fail = true;
  EXPECT_THROW(Build(directory, cms->name()), ZEPFrameworkException);
  ASSERT_EQ(1u, directory->calls.size());
  // The recorded call shows the state during the build: the CMS was already filed under the
  // provisional cluster when the directory was asked. After the failure this bag has to go, or
  // later lookups would find a CMS that was never confirmed.
  EXPECT_EQ(ZepTest::Narrow(CMSServerHandler::BOOTSTRAP_CLUSTER), directory->calls[0].cluster);
  EXPECT_EQ(cms->name(), directory->calls[0].cms);
  EXPECT_TRUE(Cached().empty());
}

// Rows named "localhost" (no port) and "127.0.0.1:7400" (an address), with
// the stand-in's factory for their pingers.
class CMSServerHandlerNames : public CMSServerHandlerTest {
 protected:
  // The base SetUp has to run first, because the build needs the bootstrap directory and the
  // manager's link to the handler.
  void SetUp() override {
    CMSServerHandlerTest::SetUp();
    FakeDirectory::Ptr directory(new FakeDirectory());
    // The name localhost comes twice, first alive and then not alive. The later row must not
    // replace the good one.
    directory->bags = {CmsRow("localhost", 1), CmsRow("localhost", 0), CmsRow("127.0.0.1:7400", 1)};
    Build(directory, cms->name());
  }
  static QBSet::BagPtr CmsRow(const std::string& name, int alive) {
    QBSet::BagPtr row = serverbags::NewBag();
    row->SetProperty(SI_SERVER_NAME, Wide(name));
    row->SetProperty(serverbags::SI_SERVER_IS_ALIVE, static_cast<int32_t>(alive));
    // The factory is a real one, because the build fetches a pinger through it. The names in the
    // rows are made up and need not be reachable under their ports.
    row->SetProperty(SI_SERVER_IOR, Wide(cms->factoryIor()));
    row->SetProperty(serverbags::SI_CLUSTER_NAME, Wide(kCluster));
    return row;
  }
};

TEST_F(CMSServerHandlerNames, ACmsIsFoundByEachOfItsNames) {
  SWCharString canonical;
  ASSERT_TRUE(CSISocket::getcanonicalname(u"127.0.0.1", canonical));
  SWCharString first;
  ASSERT_TRUE(CSISocket::getnthipstring(0, first));
  struct Case {
    std::string name;
    std::string found;
  };
  const std::vector<Case> cases = {
      {"localhost", "localhost:6400"},
      {"localhost:6400", "localhost:6400"},
      {"LOCALHOST", "localhost:6400"},
      {"127.0.0.1:6400", "localhost:6400"},  // an address with the port
      {"127.0.0.1", "localhost:6400"},
      {"localhost.invalid", "localhost:6400"},  // the short name
      {"localhost:6401", ""},
      {"127.0.0.1:7400", "127.0.0.1:7400"},
      {Narrow(canonical) + ":7400", "127.0.0.1:7400"},  // the canonical name of an address
      {Narrow(first) + ":7400", "127.0.0.1:7400"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, Find(c.name)) << c.name;
  // The two rows of one name keep the alive one, and no bag is left provisional.
  for (const std::string& row : Cached()) {
    EXPECT_EQ(std::string::npos, row.find(Narrow(CMSServerHandler::BOOTSTRAP_CLUSTER))) << row;
    // The last character is the validity, and 0 is VALID. A bag taken from the dead localhost row
    // would end differently.
    EXPECT_EQ('0', row.back()) << row;
  }
}

TEST_F(CMSServerHandlerNames, ABadPortIsCodeThree) {
  try {
    // A port that is not a number is an error of the caller and throws, unlike a well-formed name
    // that is unknown, for which Find gives an empty text.
    Find("localhost:port");
    FAIL() << "no failure";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(ZEPFrameworkException::INVALID_CMS_PORT, e.errCode());
    EXPECT_EQ(u"Invalid cms port number", e.details().str());
  }
}

TEST_F(CMSServerHandlerNames, PingIorOfAnUnknownCmsIsEmptyAndReported) {
  // Asked before the capture starts, so the list below holds the report of the failing call alone.
  EXPECT_FALSE(handler->getPingIOR(u"localhost").isEmpty());
  SLogCapture capture;
  // The host is known but the port is not, and the pinger of another port must not be handed out
  // in its place.
  EXPECT_TRUE(handler->getPingIOR(u"localhost:6401").isEmpty());
  EXPECT_EQ((std::vector<frameworktest::Report>{{"CMSServerHandler", "(bFound==true)",
                                                 "CMSServerHandler() - cannot find ping ior for cms: localhost:6401"}}),
            frameworktest::Reports(capture));
}

TEST_F(CMSServerHandlerTest, KnownServersAreNotFiledAgain) {
  // The bag is complete as a handler would file it, except that it has no IOR. The lookups below
  // need just the names and the validity.
  QBSet::BagPtr known = serverbags::NewBag();
  known->SetProperty(SI_APS_NAME, SWCharString(u"cms1"));
  known->SetProperty(SI_SERVER, SWCharString(u"cms1:6400"));
  known->SetProperty(serverbags::SI_CLUSTER_NAME, SWCharString(u"@c"));
  known->SetProperty(AbstractServerHandler::SERVER_VALID, static_cast<int32_t>(VALID));
  QBSet::BagSet bags{known};
  // Asking does not file anything: the answer changes only after addCMSServers has run with the
  // same bags.
  EXPECT_TRUE(handler->hasUnknownCMS(bags));
  handler->addCMSServers(bags);
  EXPECT_FALSE(handler->hasUnknownCMS(bags));
  // The server is found by its alias, by its full name with the port, and in another case, though
  // a single bag was added.
  for (const char* name : {"cms1", "cms1:6400", "CMS1"}) EXPECT_EQ("cms1:6400", Find(name)) << name;
}

}  // namespace
