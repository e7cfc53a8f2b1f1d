/*
 * Checks how CORBA_Init::AddSocksProperty turns the SocksServers entries of the registry into the
 * single ORB property ooc.orb.inboundSocksServer. A test writes entries, makes the call and reads
 * the property back, while an SLogCapture created beforehand collects the assertions, traces and
 * events the call causes. The registry store and the property object belong to the whole process,
 * so each test begins with the in-memory store and cleared properties and ends by going back to
 * the file store.
 */
#include <zeplibhelper/corbainit.h>

#include <gtest/gtest.h>

#include <dunlib/logcapture.h>
#include <dunlib/registry.h>

#include <filesystem>
#include <fstream>

#include "support/scratchfolder.h"
#include "testsupport/environment.h"

#include <orb/obproperties.h>

using namespace Dunlib400;
using Zeplibhelper400::CORBA_Init;

namespace {

class CORBAInitTest : public testing::Test {
 protected:
  void SetUp() override {
    SRegistry::UseInMemoryStoreForTesting();
    OBProperties::init()->clearForTesting();
  }
  void TearDown() override { SRegistry::UseFileStore(); }

  // Entries add up during a test: adding "2" after "1" leaves both to be read by the next call.
  static void AddServer(const char16_t* entry,
                        std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    CompanyRegistry key(u"SocksServers");
    key.appendKey(entry);
    for (const auto& v : values) key.WriteValue(v.first, v.second);
  }
  // An empty optional means the property is not set at all, which is what the tests expect when
  // there is no usable server.
  static std::optional<std::string> Property() {
    return OBProperties::init()->getProperty("ooc.orb.inboundSocksServer");
  }
};

}  // namespace

TEST_F(CORBAInitTest, SocksServersBecomeOneProperty) {
  SLogCapture capture;
  CORBA_Init::AddSocksProperty();
  EXPECT_FALSE(Property());
  EXPECT_TRUE(capture.Events().empty());

  AddServer(u"1", {{u"Version", u"4"}, {u"Host", u"proxy4"}, {u"Port", u"1080"}, {u"UserName", u"u4"}});
  AddServer(u"2", {{u"Version", u"5"}, {u"Host", u"proxy5"}, {u"Port", u"1081"}});
  AddServer(u"3", {{u"Version", u"5"}, {u"Host", u"proxy6"}, {u"Port", u"1082"}, {u"Authentication", u"true"},
                   {u"UserName", u"user"}, {u"Password", u"pw\u00e9"}});
  CORBA_Init::AddSocksProperty();
  EXPECT_EQ(Property(), "socks://4;proxy4:1080&5;proxy5:1081&5;user:pw\xc3\xa9@proxy6:1082");
  EXPECT_TRUE(capture.Assertions().empty());
  const auto events = capture.Events();
  // Three servers give one event, not one for each.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].messageId, 35731u);
  EXPECT_FALSE(CORBA_Init::WasInitialized());
}

TEST_F(CORBAInitTest, BadEntriesAreAssertedAndPasswordsNeverShown) {
  AddServer(u"1", {{u"Version", u"5"}, {u"Host", u"proxy"}, {u"Port", u"1080"}, {u"Authentication", u"1"},
                   {u"UserName", u"user"}, {u"Password", u"p@ss:w&rd"}});
  {
    SLogCapture capture;
    CORBA_Init::AddSocksProperty();
    // The password holds "@", ":" and "&", which also separate the parts of the property. It is
    // passed on unchanged, but with an assertion that must not quote it.
    EXPECT_EQ(Property(), "socks://5;user:p@ss:w&rd@proxy:1080");
    const auto assertions = capture.Assertions();
    ASSERT_EQ(assertions.size(), 1u);
    std::string message;
    assertions[0].message.copyTo(message);
    EXPECT_EQ(message.find("p@ss"), std::string::npos);
    for (const auto& trace : capture.Traces()) EXPECT_EQ(trace.text.find(u"p@ss"), SWCharString::npos);
    for (const auto& event : capture.Events()) EXPECT_EQ(event.text.find(u"p@ss"), SWCharString::npos);
  }

  // Without this the value from the block above would still be set and the check for no property
  // would fail.
  OBProperties::init()->clearForTesting();
  AddServer(u"2", {{u"Version", u"6"}, {u"Host", u"proxy"}, {u"Port", u"1080"}});
  SLogCapture capture;
  CORBA_Init::AddSocksProperty();
  // Server 1 is still in the registry, so one entry with version 6 keeps the whole property from
  // being set.
  EXPECT_FALSE(Property());
  const auto assertions = capture.Assertions();
  ASSERT_FALSE(assertions.empty());
  EXPECT_EQ(assertions.back().message, SWCharString(u"Invalid socks version"));
  EXPECT_TRUE(capture.Events().empty());
}

// Start-up goes on without SOCKS servers, and says which file it could not read.
TEST_F(CORBAInitTest, MalformedMachineFileIsOneEventRecord) {
  ZepTest::ScratchFolder scratch("corbainit_test");
  ZepTest::SetEnvironmentVariable("ZEP_REGISTRY_DIR", scratch.path().string());
  SRegistry::UseFileStore();
  const std::filesystem::path machine = scratch.path() / "machine.json";
  // The JSON breaks off inside the password, so a parse error that quoted its input would show it.
  // The temporary stream closes at the end of the statement, which puts the text on disk before
  // the first read.
  std::ofstream(machine) << "{\"Software/Velmarch/SocksServers/1\": {\"Password\": \"s3cret";
  SLogCapture capture;
  CORBA_Init::AddSocksProperty();
  // The second call meets the same broken file and must not add a second event.
  CORBA_Init::AddSocksProperty();
  ZepTest::UnsetEnvironmentVariable("ZEP_REGISTRY_DIR");
  EXPECT_FALSE(Property());
  const auto events = capture.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].messageId, 35732u);
  EXPECT_EQ(events[0].category, 29);
  ASSERT_EQ(events[0].params.size(), 2u);
  std::string file;
  events[0].params[0].copyTo(file);
  EXPECT_EQ(file, machine.string());
  EXPECT_EQ(events[0].text.find(u"s3cret"), SWCharString::npos);
  EXPECT_NE(events[0].text.find(u"not valid JSON"), SWCharString::npos);
}
