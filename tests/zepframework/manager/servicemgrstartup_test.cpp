// The service manager's start through the factory, each in a process of its
// own: the ORB's options as the live ORB took them from the KVR values, the
// call time-out against a peer that never answers, and the reuse of an ORB
// the library made before.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/registrystore.h>
#include <orb/obproperties.h>
#include <orb/orbinit.h>
#include <testsupport/environment.h>
#include <testsupport/forkedchild.h>
#include <testsupport/stderrcapture.h>
#include <zepframework/kvrregistry.h>
#include <zepframework/servicemgrfactory.h>

#include "support/loopbacklistener.h"
#include "support/scratchfolder.h"
#include "support/widetext.h"

using Zeplibhelper400::ServiceMgrFactory;
using Values = std::map<std::u16string, std::u16string>;

namespace {

// The manager is a client: without acceptors its ORB listens on 127.0.0.1 and refuses every connection.
const Values kClientOnly = {{u"IPv4Server", u"false"}, {u"IPv6Server", u"false"}};

void WriteKVR(const Values& values) {
  Dunlib400::SRegistry::UseInMemoryStoreForTesting();
  Zeplibhelper400::KVRRegistry kvr(u"");
  for (const auto& [name, value] : values) {
    kvr.WriteValue(Dunlib400::SWCharString(std::u16string_view(name)),
                   Dunlib400::SWCharString(std::u16string_view(value)));
  }
}

// The options traces CORBA_ORB_init wrote.
std::vector<std::string> OptionTraces(const Dunlib400::SLogCapture& capture) {
  const std::string prefix = "CORBA_ORB_init: omniORB options: ";
  std::vector<std::string> traces;
  for (const auto& record : capture.Traces()) {
    const std::string text = ZepTest::Narrow(record.text);
    if (text.rfind(prefix, 0) == 0) traces.push_back(text.substr(prefix.size()));
  }
  return traces;
}

// Runs `body` in a forked copy of this process; its EXPECTs report there.
void InChild(const std::function<void()>& body) {
  ZepTest::ForkedChild child([&] {
    body();
    return testing::Test::HasFailure() ? 1 : 0;
  });
  const ZepTest::ProcessEnd end = child.Wait();
  ASSERT_TRUE(end.exitCode.has_value());
  EXPECT_EQ(*end.exitCode, 0);
}

// Starts the manager through the factory with `values` in KVR; the options trace of its ORB.
std::string StartManager(const Values& values) {
  WriteKVR(values);
  Dunlib400::SLogCapture capture;
  ServiceMgrFactory::init();
  EXPECT_TRUE(ServiceMgrFactory::getServiceMgr());
  EXPECT_TRUE(OBOrbWasCreated());
  const std::vector<std::string> traces = OptionTraces(capture);
  EXPECT_EQ(traces.size(), 1u);
  return traces.empty() ? std::string() : traces.front();
}

TEST(ServiceMgrStartUp, TheLiveOrbTakesItsOptionsFromKVR) {
  Values defaults = kClientOnly;
  Values tuned = kClientOnly;
  tuned.insert({{u"ConnectionTimeout", u"0"}, {u"ConnectionPool", u"100"}, {u"ThreadPoolSize", u"12"}});
  const struct {
    const char* name;
    Values values;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"defaults",
       defaults,
       {"clientTransportRule=* tcp", "endPoint=giop:tcp:127.0.0.1:", "serverTransportRule=* none",
        "maxGIOPConnectionPerServer=5", "clientCallTimeOutPeriod=600000", "clientConnectTimeOutPeriod=3000",
        "outConScanPeriod=1200", "inConScanPeriod=1200"},
       {"threadPerConnectionPolicy", "maxServerThreadPoolSize"}},
      {"no time-out, a thread pool",
       tuned,
       {"maxGIOPConnectionPerServer=100", "threadPerConnectionPolicy=0", "maxServerThreadPoolSize=12",
        "clientConnectTimeOutPeriod=3000"},
       {"clientCallTimeOutPeriod", "ConScanPeriod"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InChild([&] {
      const std::string options = StartManager(c.values);
      for (const std::string& option : c.present) EXPECT_NE(options.find(option), std::string::npos) << option;
      for (const std::string& option : c.absent) EXPECT_EQ(options.find(option), std::string::npos) << option;
    });
  }
}

TEST(ServiceMgrStartUp, ACallToAPeerThatNeverAnswersTimesOutAfterT) {
  InChild([] {
    const ZepTest::LoopbackListener silent;  // accepts connections into its backlog, never reads
    Values values = kClientOnly;
    values[u"ConnectionTimeout"] = u"30000";
    StartManager(values);
    CORBA::ORB_var orb = ServiceMgrFactory::getServiceMgr()->getORB();
    CORBA::Object_var peer =
        orb->string_to_object(("corbaloc:iiop:1.2@127.0.0.1:" + std::to_string(silent.port()) + "/silent").c_str());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(peer->_non_existent(), CORBA::TIMEOUT);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(29500));
    EXPECT_LT(elapsed, std::chrono::seconds(40));
  });
}

TEST(ServiceMgrStartUp, AnOrbTheLibraryMadeIsTakenWithoutReadingKVR) {
  InChild([] {
    WriteKVR({{u"ConnectionTimeout", u"30000"}, {u"NumericIP", u"false"}});
    const char* argv[] = {"host", "-ORBendPoint", "giop:tcp:127.0.0.1:"};
    int argc = 3;
    CORBA::ORB_var orb = CORBA_ORB_init(argc, const_cast<char**>(argv));
    Dunlib400::SLogCapture capture;
    ServiceMgrFactory::init();
    const Dunlib400::CSmartRefCountPtr<Zeplibhelper400::IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
    ASSERT_TRUE(manager);
    CORBA::ORB_var taken = manager->getORB();
    EXPECT_EQ(taken.in(), orb.in());
    EXPECT_TRUE(OptionTraces(capture).empty());
    for (const char* property : {"ooc.boa.numeric", "ooc.policy.timeout", "ooc.orb.connectionPool"}) {
      EXPECT_FALSE(OBProperties::init()->getProperty(property)) << property;
    }
  });
}

}  // namespace

namespace {

// A registry folder of the test's own holding `machine` as machine.json.
class RegistryFolder {
 public:
  explicit RegistryFolder(const std::string& machine) : scratch_("servicemgrstartup_test") {
    ZepTest::SetEnvironmentVariable("ZEP_REGISTRY_DIR", scratch_.path().string());
    Dunlib400::SRegistry::UseFileStore();
    std::ofstream(machineFile()) << machine;
  }
  std::string machineFile() const { return (scratch_.path() / "machine.json").string(); }

 private:
  ZepTest::ScratchFolder scratch_;
};

}  // namespace

// The registry's reason reaches the host: to standard error while it chose no
// event target, and as one event record.
TEST(ServiceMgrStartUp, AMalformedMachineFileSaysWhereTheManagerStopped) {
  InChild([] {
    const RegistryFolder registry("{\"Software/Velmarch/KVR\": {\"IPv4Server\": \"false\",}}");
    const std::string expected = "The service manager could not start: the registry " + registry.machineFile() +
                                 " cannot be read (malformed registry file: not valid JSON at line 1, column ";
    {
      ZepTest::StandardErrorCapture stderrText;
      ServiceMgrFactory::init();
      EXPECT_NE(stderrText.Text().find(expected), std::string::npos) << stderrText.Text();
    }
    Dunlib400::SLogCapture capture;
    ServiceMgrFactory::init();
    EXPECT_FALSE(ServiceMgrFactory::getServiceMgr());
    const auto events = capture.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].messageId, 35733u);
    EXPECT_EQ(events[0].level, 0);
    EXPECT_NE(ZepTest::Narrow(events[0].text).find(expected), std::string::npos);
  });
}
