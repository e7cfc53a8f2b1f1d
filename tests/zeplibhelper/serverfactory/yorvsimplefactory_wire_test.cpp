// The server factory in a second process against a real omniNames: the IDL
// operations over the wire, registration at start-up and its failures,
// killServer's two ways, and a server killed and started again.

#include <dunlib/csisocket.h>
#include <dunlib/szepstring.h>
#include <testsupport/environment.h>
#include <zeplibhelper/yorvsimplefactory.h>

#include <functional>

#include "factorytest.h"
#include "support/freeport.h"
#include "support/standincms.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::FactoryPeer;

namespace {

// The lookups below repeat these two values as UTF-16 literals, so a change here must be made
// there too.
constexpr const char* kKind = "WireKind";
constexpr const char* kContext = "wiretests";

// Each test starts one or more peers, waits for their output, checks the name service from this
// process and ends them with Finish, which gives the exit status of the peer.
class YORVSimpleFactoryWire : public ZepTest::FactorySuite {
 protected:
  // A peer registering `name` of kKind in kContext, listening on 127.0.0.1 at `port`.
  std::unique_ptr<FactoryPeer> StartPeer(const std::string& name, const std::string& port = "0",
                                         const std::string& nameServer = "") {
    // The order is that of the peer's command line. The empty text is the IPv6 interface, and an
    // empty nameServer stands for the suite's own name service.
    return std::make_unique<FactoryPeer>(std::vector<std::string>{
        name, kKind, nameServer.empty() ? address() : nameServer, kContext, "127.0.0.1", "", port});
  }
  // The result is nil if the object does not have this interface. The caller owns the narrowed
  // reference, and the one it was made from is released here.
  ImplServ_YORVFactory_var Narrow(const std::string& ior) {
    CORBA::Object_var object = orb_->string_to_object(ior.c_str());
    return ImplServ_YORVFactory::_narrow(object);
  }
};

// The order matters: killServer(0) comes last because it disposes the servant that the other calls
// need.
TEST_F(YORVSimpleFactoryWire, IdlOperationsAndKillServer) {
  std::unique_ptr<FactoryPeer> peer = StartPeer("t.Operations");
  const std::string ior = peer->AwaitStarted();
  ASSERT_FALSE(ior.empty());
  ImplServ_YORVFactory_var factory = Narrow(ior);

  const ZEP_SeqNames names;
  // Each row pairs a call with the reason it must be refused with; newServices gives the same
  // reason as getServices. The lambdas capture by reference, so factory and names must outlive the
  // table.
  const struct {
    const char16_t* reason;
    std::function<void()> call;
  } refused[] = {
      {CWC_YORVSF_newService, [&] { CORBA::Object_var o = factory->newService(L"s", L""); }},
      {CWC_YORVSF_getZEPSchema, [&] { factory->getZEPSchema(); }},
      {CWC_YORVSF_isServerShutdown, [&] { factory->isServerShutdownPending(); }},
      {CWC_YORVSF_newBrowser, [&] { CORBA::Object_var o = factory->newBrowser(L"b", L""); }},
      {CWC_YORVSF_isShareable, [&] { factory->isShareable(); }},
      {CWC_YORVSF_isTerminateOnIdle, [&] { factory->isTerminateOnIdle(); }},
      {CWC_YORVSF_maxConnects, [&] { factory->maxConnects(); }},
      {CWC_YORVSF_currentConnects, [&] { factory->currentConnects(); }},
      {CWC_YORVSF_getServices, [&] { ZEP_SeqNames_var s = factory->getServices(); }},
      {CWC_YORVSF_getServiceSchema, [&] { factory->getServiceSchema(L"s"); }},
      {CWC_YORVSF_getServices, [&] { ImplServ_YORVFactory::SeqObjects_var s = factory->newServices(names, names); }},
  };
  for (const auto& op : refused) {
    SCOPED_TRACE(std::string(op.reason, op.reason + SWCharString(op.reason).length()));
    try {
      op.call();
      // The failure does not end the test, so the remaining operations are still tried.
      ADD_FAILURE() << "no connection_failure";
    } catch (const ImplServ_YORVFactory::connection_failure& e) {
      EXPECT_EQ(e.errNum, YORVSimpleFactory::NOT_IMPLEMENTED);
      EXPECT_EQ(e.severity, ZEP::sev_error);
      EXPECT_EQ(SZEPString::FromWire(e.reason.in()), SWCharString(op.reason));
    }
  }
  CORBA::WString_var version = factory->versionInfo();
  CORBA::WString_var version2 = factory->getVersion();
  EXPECT_EQ(std::wstring(version.in()), std::wstring(version2.in()));
  CORBA::WString_var started = factory->startTime();
  const std::wstring startTime(started.in());
  EXPECT_EQ(startTime.size(), 25u);
  EXPECT_EQ(startTime.back(), L'\n');
  EXPECT_TRUE(factory->isServerReady());

  // Without this check, the missing binding after killServer could also mean that there never was
  // one.
  ASSERT_TRUE(Bound(u"t.Operations", u"WireKind", u"wiretests"));
  factory->killServer(0);
  // The peer's process is still running, as its input is open, so the call reaches it and is
  // answered with OBJECT_NOT_EXIST instead of failing on a closed connection.
  EXPECT_THROW(factory->isServerReady(), CORBA::OBJECT_NOT_EXIST);
  EXPECT_FALSE(Bound(u"t.Operations", u"WireKind", u"wiretests"));
  EXPECT_TRUE(peer->Saw("killServer: asked by 127.0.0.1:"));
  // The peer has noted that its servant is disposed, so it does not call killServer a second time
  // while stopping.
  EXPECT_EQ(peer->Finish(), 0) << peer->Transcript();
}

TEST_F(YORVSimpleFactoryWire, RegistrationAndItsRefusals) {
  std::unique_ptr<FactoryPeer> first = StartPeer("t.Registered");
  ASSERT_TRUE(first->Await("The server factory t.Registered is registered in the name service."));
  ASSERT_FALSE(first->AwaitStarted().empty());
  EXPECT_TRUE(Bound(u"t.Registered", u"WireKind", u"wiretests"));

  // A live server of that name and kind holds the binding.
  std::unique_ptr<FactoryPeer> second = StartPeer("t.Registered");
  EXPECT_TRUE(second->Await("a server factory of the same name and kind is registered and running"));
  // The peer prints a space after the code, so this text cannot match a longer number that begins
  // with 3.
  EXPECT_TRUE(second->Await("failed 3 "));
  EXPECT_TRUE(second->Await("ready 0"));
  // This 3 is the peer's exit status for any failed start, not the error code, which happens to be
  // 3 here as well.
  EXPECT_EQ(second->Finish(), 3);
  // A peer whose start failed still calls killServer(0) on its way out, and that must leave the
  // binding of the first server alone.
  EXPECT_TRUE(Bound(u"t.Registered", u"WireKind", u"wiretests"));
  EXPECT_EQ(first->Finish(), 0);
  EXPECT_FALSE(Bound(u"t.Registered", u"WireKind", u"wiretests"));

  // A name too long for the key is cut and bound.
  const std::string longName(1100, 'n');
  std::unique_ptr<FactoryPeer> longOne = StartPeer(longName);
  ASSERT_FALSE(longOne->AwaitStarted().empty());
  // Of the 1100 characters, MAX_NCKEY_ID_LENGTH - 1 are kept, and a lookup has to use the
  // shortened name.
  EXPECT_TRUE(Bound(std::u16string(MAX_NCKEY_ID_LENGTH - 1, u'n').c_str(), u"WireKind", u"wiretests"));
  EXPECT_EQ(longOne->Finish(), 0);
}

TEST_F(YORVSimpleFactoryWire, NoNameLoadsTheLibraryOnly) {
  // With neither a name nor a port the start would be refused, so this peer needs a real port.
  const uint16_t port = ZepTest::FreeLoopbackPort();
  // No name: the library is loaded, the name service never asked (the address is closed).
  std::unique_ptr<FactoryPeer> peer = StartPeer("", std::to_string(port), "127.0.0.1:1");
  ASSERT_FALSE(peer->AwaitStarted().empty());
  EXPECT_TRUE(peer->Saw("Loading the name-service client library"));
  // The start is over by now, so it is enough to look at the output received so far, without
  // waiting.
  EXPECT_FALSE(peer->Saw("NS_InitNameService", std::chrono::milliseconds(0)));
  // An IPv4 interface is named and the IPv6 one is not.
  EXPECT_TRUE(peer->Saw("Not starting an IPv6 listener because the interface for an IPv4 stack was explicitly "
                        "specified. An interface must be explicitly specified for the IPv6 to be listened on."));
  EXPECT_TRUE(peer->Saw("Starting listener for IPv4"));
  EXPECT_EQ(peer->Finish(), 0);
}

TEST_F(YORVSimpleFactoryWire, StartFailures) {
  {
    // The peer takes over the environment when it is created, so the variable is set only around
    // that step and the next peer loads the usual library.
    ZepTest::SetEnvironmentVariable("ZEP_NS_LIBRARY", "zepnosuchlibrary");
    std::unique_ptr<FactoryPeer> peer = StartPeer("t.NoLibrary");
    ZepTest::UnsetEnvironmentVariable("ZEP_NS_LIBRARY");
    EXPECT_TRUE(peer->Await("failed 2 "));
    EXPECT_EQ(peer->Finish(), 3);
  }
  // The port is held by a listening socket of this process.
  CSISocket::Handle holder = CSISocket::socket(CSISocket::FAMILY_IPV4);
  CSISocket::SocketAddress where;
  ASSERT_TRUE(CSISocket::gethostbyname(u"127.0.0.1", CSISocket::FAMILY_IPV4, where));
  // No port was given, so the system picks a free one, which is read back below.
  ASSERT_EQ(CSISocket::bind(holder, where), 0);
  ASSERT_EQ(CSISocket::listen(holder, 1), 0);
  const int32_t port = CSISocket::getlocalport(holder);
  std::unique_ptr<FactoryPeer> peer = StartPeer("t.PortInUse", std::to_string(port));
  EXPECT_TRUE(peer->Await("failed 1 "));
  EXPECT_TRUE(peer->Saw("Port is in use: " + std::to_string(port)));
  EXPECT_EQ(peer->Finish(), 3);
  // The socket stays open until the peer has ended, so the port is taken during the whole of its
  // start.
  CSISocket::close(holder);
  EXPECT_FALSE(Bound(u"t.PortInUse", u"WireKind", u"wiretests"));
}

TEST_F(YORVSimpleFactoryWire, KillByServerReturnsFirst) {
  std::unique_ptr<FactoryPeer> peer = StartPeer("t.KillByServer");
  const std::string ior = peer->AwaitStarted();
  ASSERT_FALSE(ior.empty());
  // The peer's stop waits for its input to close: the call returns before it ends.
  Narrow(ior)->killServer(YORVSimpleFactory::KILL_BY_SERVER);
  EXPECT_TRUE(peer->Await("server stop"));
  // Unlike killServer(0), this way only asks the server to stop. The binding goes when Finish
  // closes the input and the peer's main thread calls killServer(0).
  EXPECT_TRUE(Bound(u"t.KillByServer", u"WireKind", u"wiretests"));
  EXPECT_EQ(peer->Finish(), 0);
  EXPECT_FALSE(Bound(u"t.KillByServer", u"WireKind", u"wiretests"));
}

// A killed process cannot unbind, so its entry stays in the name service. The second server must
// replace that entry, whereas a living holder makes it fail.
TEST_F(YORVSimpleFactoryWire, KilledServerBindsAgain) {
  std::unique_ptr<FactoryPeer> first = StartPeer("t.Phoenix");
  ASSERT_FALSE(first->AwaitStarted().empty());
  first->Kill();
  std::unique_ptr<FactoryPeer> second = StartPeer("t.Phoenix");
  const std::string ior = second->AwaitStarted();
  ASSERT_FALSE(ior.empty());
  ImplServ_YORVFactory_var bound = Resolve(u"t.Phoenix", u"WireKind", u"wiretests");
  ASSERT_FALSE(CORBA::is_nil(bound));
  // A binding alone would prove little, since the old entry could still be there; the comparison
  // shows that it belongs to the second server.
  EXPECT_TRUE(bound->_is_equivalent(Narrow(ior)));
  EXPECT_EQ(second->Finish(), 0);
}

TEST_F(YORVSimpleFactoryWire, CmsAndClusterNames) {
  {
    std::unique_ptr<FactoryPeer> alone = StartPeer("t.NoCms");
    EXPECT_TRUE(alone->Await("cms -"));
    EXPECT_TRUE(alone->Await("cluster -"));
    EXPECT_EQ(alone->Finish(), 0);
  }
  ZepTest::StandInCms cms(R"({"cluster": "wirecluster", "servers": []})", {"--name-server", address()});
  ASSERT_EQ("", cms.error());
  std::unique_ptr<FactoryPeer> peer = StartPeer("t.WithCms");
  EXPECT_TRUE(peer->Await("cms " + cms.name()));
  EXPECT_TRUE(peer->Await("cluster wirecluster"));
  EXPECT_EQ(peer->Finish(), 0);
  EXPECT_EQ(cms.Stop(), 0);
}

}  // namespace
