// The server controller over real processes: the stand-in CMS found through
// the socket directory and queried through its InfoStore, two demo servers
// of one kind, one of them killed by its PID, and the keep-alive ping.
#include <zepframework/servercontroller.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <zepframework/rawcmsdirectory.h>
#include <zepframework/rawsocketdirectory.h>
#include <zepframework/serverkinds.h>
#include <support/omninames.h>
#include <support/demoserver.h>
#include <support/orbfixture.h>
#include <support/scratchfolder.h>
#include <support/standincms.h>
#include <support/controllerservicemgr.h>
#include <support/widetext.h>

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

// Must equal the kind that Row writes, or the lookup finds neither server.
const SWCharString kKind = u"APSClassFactory";

// Builds one JSON object for the CMS's server list. The values go in without escaping, so they
// must hold no quotes or backslashes.
std::string Row(int id, const std::string& name, const ZepTest::DemoServer& server) {
  return R"({"id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "server": ")" + server.discovery() +
         R"(", "kind": "APSClassFactory", "ior": ")" + server.factoryIor() + R"("})";
}

TEST(ServerControllerProcess, FailsOverToTheOtherServerAndPingsTheCms) {
  ASSERT_NE(std::getenv("ZEP_TEST_BIN_DIR"), nullptr);
  ZepTest::ScratchFolder scratch("servercontroller_process_test");
  ZepTest::OmniNames nameService(scratch.path());
  ASSERT_EQ("", nameService.Start());
  // Has to be set before the servers below are constructed, since a process gets its environment
  // when it starts.
  setenv("ZEP_DEMO_NAMESERVER", nameService.address().c_str(), 1);  // where the demo servers register
  const std::string names[] = {"demo.First", "demo.Second"};
  ZepTest::DemoServer servers[] = {ZepTest::DemoServer({"--name", names[0]}), ZepTest::DemoServer({"--name", names[1]})};
  for (const ZepTest::DemoServer& server : servers) ASSERT_EQ("", server.error());
  // Built after the demo servers because its rows carry their discovery names and references.
  ZepTest::StandInCms cms(R"({"cluster": "democluster", "servers": [)" + Row(201, names[0], servers[0]) + ", " +
                          Row(202, names[1], servers[1]) + "]}");
  ASSERT_EQ("", cms.error());

  CSmartRefCountPtr<ZepTest::ControllerServiceMgr> manager(new ZepTest::ControllerServiceMgr(ZepTest::TestOrb()));
  ZepTest::ScopedServiceMgr installed(manager);
  manager->setBootstrapDirectory(IDirectory::Ptr(new RawSocketDirectory()));
  manager->setDirectory(IDirectory::Ptr(new RawCMSDirectory()));
  ServerController& controller = manager->serverController();

  // The lookup writes the cluster and the chosen server's name back into this spec, and the checks
  // below read them there.
  ServerSpec::Ptr spec(new ServerSpec(u"", kKind, ZepTest::Wide(cms.name())));
  const SWCharString firstIor = controller.getYORVFactoryIOR(spec, u"user");
  EXPECT_EQ(ZepTest::Narrow(spec->getCluster()), "@democluster");
  // Asking for a service shows that the reference leads to a live process, which the text alone
  // would not.
  CORBA::Object_var store = manager->Service(firstIor, u"InfoStore", u"");
  EXPECT_FALSE(CORBA::is_nil(store));

  // Either server may be chosen, so the test reads the choice back: for demo.Second, picked is 1
  // and other is names[0].
  const int picked = ZepTest::Narrow(spec->getName()) == names[0] ? 0 : 1;
  const std::string other = names[1 - picked];
  servers[picked].Kill();
  // The Object_var releases the result should the call return instead of throwing.
  EXPECT_THROW(CORBA::Object_var(manager->Service(firstIor, u"InfoStore", u"")), CORBA::SystemException);
  // Comes before the redirect, so that the killed server no longer counts as valid when a new one
  // is chosen.
  controller.invalidateServer(spec);
  controller.redirectServer(spec, u"user");
  EXPECT_EQ(ZepTest::Narrow(spec->getName()), other);
  const SWCharString nextIor = controller.getYORVFactoryIOR(spec, u"user");
  CORBA::Object_var answered = manager->Service(nextIor, u"InfoStore", u"");
  EXPECT_FALSE(CORBA::is_nil(answered));
  EXPECT_EQ(ZepTest::Narrow(spec->getName()), other);

  SeqSessionIds ids;
  ids.length(1);
  ids[0] = SZEPString(std::u16string_view(u"session1")).wchar();
  controller.ping(ZepTest::Wide(cms.name()), ids);
  // The awaited line has to be the last one returned. The emptiness check comes first because
  // back() on an empty vector is undefined.
  const std::vector<std::string> lines = cms.LinesThrough("ping session1");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ping session1");
}

}  // namespace
