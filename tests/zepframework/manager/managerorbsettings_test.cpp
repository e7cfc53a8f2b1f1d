// The KVR values as the service manager's ORB properties.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/registrystore.h>
#include <zepframework/kvrregistry.h>

#include "../../../libs/cpp/zepframework/manager/managerorbsettings.h"

using Zeplibhelper400::KVRRegistry;

namespace {

// Keeps the tests off the file store. TearDown runs even after a fatal failure, so tests that
// follow in the same process get the file store back.
class ManagerOrbSettingsTest : public testing::Test {
 protected:
  void SetUp() override { Dunlib400::SRegistry::UseInMemoryStoreForTesting(); }
  void TearDown() override { Dunlib400::SRegistry::UseFileStore(); }
};

TEST_F(ManagerOrbSettingsTest, KVRValuesBecomeProperties) {
  using Values = std::map<std::u16string, std::u16string>;
  // The server and client time-outs are twice the call time-out, in whole seconds: 600000 ms gives
  // 1200 and 30000 ms gives 60. For 4294967295 ms the doubled value, 8589934590, no longer fits 32
  // bits and still has to give 8589934. A time-out of 0 leaves out both of these and
  // ooc.policy.timeout. One past 32 bits counts as unreadable and gives the default.
  const struct {
    const char* name;
    Values values;
    // ConnectionPool also reaches ooc.orb.connectionPool as text: "many" and "0" pass through
    // unchanged, while 150 is replaced by 5. The acceptor entries appear only if their KVR value
    // is set.
    OBPropertyMap connection;
    // Here the pool is a checked number, so "many" and "0" both become 5. The thread pool size
    // picks the concurrency model: missing, unreadable or 0 gives a thread per request; 12 to 150
    // is used as it stands; other numbers, such as 11, 151 or -3, give a pool of 32.
    OBPropertyMap policies;
  } cases[] = {
      {"no values",
       {},
       {{"ooc.boa.numeric", "true"}, {"ooc.orb.connectionPool", "5"}},
       {{"ooc.orb.server_timeout", "1200"},
        {"ooc.orb.client_timeout", "1200"},
        {"ooc.policy.timeout", "600000"},
        {"ooc.policy.connection_pool", "5"},
        {"ooc.policy.connect_timeout", "3000"},
        {"ooc.boa.conc_model", "thread_per_request"}}},
      {"lower bounds",
       {{u"NumericIP", u"FALSE"}, {u"IPv4Server", u"False"}, {u"IPv6Server", u"yes"}, {u"ConnectionPool", u"100"},
        {u"ConnectionTimeout", u"30000"}, {u"ThreadPoolSize", u"12"}},
       {{"ooc.boa.numeric", "false"},
        {"ooc.boa.add_iiop_acceptor", "false"},
        {"ooc.boa.add_iiop_acceptor6", "true"},
        {"ooc.orb.connectionPool", "100"}},
       {{"ooc.orb.server_timeout", "60"},
        {"ooc.orb.client_timeout", "60"},
        {"ooc.policy.timeout", "30000"},
        {"ooc.policy.connection_pool", "100"},
        {"ooc.policy.connect_timeout", "3000"},
        {"ooc.boa.conc_model", "thread_pool"},
        {"ooc.boa.thread_pool", "12"}}},
      {"out of bounds",
       {{u"NumericIP", u"no"}, {u"ConnectionPool", u"150"}, {u"ConnectionTimeout", u"29999"},
        {u"ThreadPoolSize", u"151"}},
       {{"ooc.boa.numeric", "true"}, {"ooc.orb.connectionPool", "5"}},
       {{"ooc.orb.server_timeout", "1200"},
        {"ooc.orb.client_timeout", "1200"},
        {"ooc.policy.timeout", "600000"},
        {"ooc.policy.connection_pool", "5"},
        {"ooc.policy.connect_timeout", "3000"},
        {"ooc.boa.conc_model", "thread_pool"},
        {"ooc.boa.thread_pool", "32"}}},
      {"no time-out, upper thread bound, pool of one",
       {{u"ConnectionTimeout", u"0"}, {u"ThreadPoolSize", u"150"}, {u"ConnectionPool", u"1"}},
       {{"ooc.boa.numeric", "true"}, {"ooc.orb.connectionPool", "1"}},
       {{"ooc.policy.connection_pool", "1"}, {"ooc.policy.connect_timeout", "3000"}, {"ooc.boa.conc_model", "thread_pool"}, {"ooc.boa.thread_pool", "150"}}},
      {"small thread pool, the largest time-out",
       {{u"ThreadPoolSize", u"11"}, {u"ConnectionTimeout", u"4294967295"}},
       {{"ooc.boa.numeric", "true"}, {"ooc.orb.connectionPool", "5"}},
       {{"ooc.orb.server_timeout", "8589934"},
        {"ooc.orb.client_timeout", "8589934"},
        {"ooc.policy.timeout", "4294967295"},
        {"ooc.policy.connection_pool", "5"},
        {"ooc.policy.connect_timeout", "3000"},
        {"ooc.boa.conc_model", "thread_pool"},
        {"ooc.boa.thread_pool", "32"}}},
      {"unreadable numbers",
       {{u"ConnectionPool", u"many"}, {u"ConnectionTimeout", u"-5"}, {u"ThreadPoolSize", u"lots"}},
       {{"ooc.boa.numeric", "true"}, {"ooc.orb.connectionPool", "many"}},
       {{"ooc.orb.server_timeout", "1200"},
        {"ooc.orb.client_timeout", "1200"},
        {"ooc.policy.timeout", "600000"},
        {"ooc.policy.connection_pool", "5"},
        {"ooc.policy.connect_timeout", "3000"},
        {"ooc.boa.conc_model", "thread_per_request"}}},
      {"a pool of none, a time-out past 32 bits, no threads",
       {{u"ConnectionPool", u"0"}, {u"ConnectionTimeout", u"4294967296"}, {u"ThreadPoolSize", u"0"}},
       {{"ooc.boa.numeric", "true"}, {"ooc.orb.connectionPool", "0"}},
       {{"ooc.orb.server_timeout", "1200"},
        {"ooc.orb.client_timeout", "1200"},
        {"ooc.policy.timeout", "600000"},
        {"ooc.policy.connection_pool", "5"},
        {"ooc.policy.connect_timeout", "3000"},
        {"ooc.boa.conc_model", "thread_per_request"}}},
      {"negative thread pool", {{u"ThreadPoolSize", u"-3"}, {u"ConnectionTimeout", u""}},
       {{"ooc.boa.numeric", "true"}, {"ooc.orb.connectionPool", "5"}},
       {{"ooc.orb.server_timeout", "1200"},
        {"ooc.orb.client_timeout", "1200"},
        {"ooc.policy.timeout", "600000"},
        {"ooc.policy.connection_pool", "5"},
        {"ooc.policy.connect_timeout", "3000"},
        {"ooc.boa.conc_model", "thread_pool"},
        {"ooc.boa.thread_pool", "32"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the case with an empty store. Without this, the IPv4Server value of "lower bounds"
    // would still be there in "out of bounds", which expects no acceptor property.
    Dunlib400::SRegistry::UseInMemoryStoreForTesting();
    KVRRegistry kvr(u"");
    for (const auto& [name, value] : c.values) kvr.WriteValue(Dunlib400::SWCharString(std::u16string_view(name)), Dunlib400::SWCharString(std::u16string_view(value)));
    // Reads through a second view, so the values must have reached the store and not just the
    // object that wrote them.
    const Zeplibhelper400::ManagerOrbSettings settings = Zeplibhelper400::ReadManagerOrbSettings(KVRRegistry(u""));
    // Comparing whole maps also catches a property that should have been left out.
    EXPECT_EQ(settings.connection, c.connection);
    EXPECT_EQ(settings.policies, c.policies);
  }
}

// P: 3000 ms unless a number above 0, never above T; the connect time-out follows it.
TEST_F(ManagerOrbSettingsTest, TheProbeTimeoutIsNeverAboveTheCallTimeout) {
  // With 45000 and 30000 the call time-out caps the probe at 30000. A call time-out of 0 means no
  // limit, so 900000 stays. An empty one counts as the default of 600000, which leaves 45000 below
  // the cap.
  const struct {
    const char16_t* probe;
    const char16_t* call;
    uint32_t expected;
  } cases[] = {{u"", u"", 3000},          {u"1200", u"30000", 1200}, {u"45000", u"30000", 30000},
               {u"0", u"30000", 3000},    {u"soon", u"30000", 3000}, {u"-5", u"30000", 3000},
               {u"900000", u"0", 900000}, {u"45000", u"", 45000}};
  for (const auto& c : cases) {
    // The rows have no name, so the trace gives the row's index, taken from its address.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    Dunlib400::SRegistry::UseInMemoryStoreForTesting();
    KVRRegistry kvr(u"");
    kvr.WriteValue(u"ProbeTimeout", c.probe);
    kvr.WriteValue(u"ConnectionTimeout", c.call);
    const Zeplibhelper400::ManagerOrbSettings settings = Zeplibhelper400::ReadManagerOrbSettings(KVRRegistry(u""));
    EXPECT_EQ(settings.probeTimeoutMs, c.expected);
    // The connect time-out must be present even when the call time-out is 0 and its own properties
    // are left out; at() throws if it is missing.
    EXPECT_EQ(settings.policies.at("ooc.policy.connect_timeout"), std::to_string(c.expected));
  }
}

// Pins where the settings are stored: a changed hive or path would make values that are already
// set look absent.
TEST_F(ManagerOrbSettingsTest, TheViewIsTheKVRKeyOfTheMachineHive) {
  const KVRRegistry top(u"");
  EXPECT_EQ(top.getHive(), Dunlib400::SRegistryHive::Machine);
  // An empty sub-key adds no trailing slash.
  EXPECT_EQ(top.getKeyPath(), Dunlib400::SWCharString(u"Software/Velmarch/KVR"));
  EXPECT_EQ(KVRRegistry(u"Sub").getKeyPath(), Dunlib400::SWCharString(u"Software/Velmarch/KVR/Sub"));
}

}  // namespace

// One warning per value that was replaced or passed on unparsed; none for
// values used as they stand.
TEST_F(ManagerOrbSettingsTest, EachReplacedValueIsOneWarning) {
  using Values = std::map<std::u16string, std::u16string>;
  // A 0 for ConnectionTimeout or ThreadPoolSize is a setting in its own right, no time-out and no
  // pool, and gives no warning. ConnectionPool "-3" gives one warning although it feeds two
  // properties.
  const struct {
    const char* name;
    Values values;
    // In the order in which the values are read, which differs from the alphabetical order of the
    // map: IPv4Server is reported before ConnectionPool.
    std::vector<std::u16string> warnings;
  } cases[] = {
      {"values used as they stand",
       {{u"NumericIP", u"TRUE"}, {u"IPv4Server", u"false"}, {u"ConnectionPool", u"7"}, {u"ConnectionTimeout", u"0"},
        {u"ThreadPoolSize", u"0"}},
       {}},
      {"unreadable values",
       {{u"IPv4Server", u"maybe"}, {u"ConnectionPool", u"-3"}, {u"ConnectionTimeout", u"soon"},
        {u"ThreadPoolSize", u"lots"}},
       {u"The KVR value IPv4Server \"maybe\" cannot be used as it stands; it is neither true nor false and counts as "
        u"true.",
        u"The KVR value ConnectionPool \"-3\" cannot be used as it stands; it is not a number: the ORB gets it "
        u"unparsed and the pool policy 5.",
        u"The KVR value ConnectionTimeout \"soon\" cannot be used as it stands; it is not a number of milliseconds "
        u"and 600000 is used.",
        u"The KVR value ThreadPoolSize \"lots\" cannot be used as it stands; it is not a number and the BOA uses a "
        u"thread per request."}},
      {"values out of range",
       {{u"ConnectionPool", u"150"}, {u"ConnectionTimeout", u"29999"}, {u"ThreadPoolSize", u"151"}},
       {u"The KVR value ConnectionPool \"150\" cannot be used as it stands; a pool above 100 connections becomes 5.",
        u"The KVR value ConnectionTimeout \"29999\" cannot be used as it stands; a time-out below 30000 ms becomes "
        u"600000.",
        u"The KVR value ThreadPoolSize \"151\" cannot be used as it stands; a pool below 12 or above 150 threads "
        u"becomes 32."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A value left from the case before would add its own warning to this one.
    Dunlib400::SRegistry::UseInMemoryStoreForTesting();
    KVRRegistry kvr(u"");
    for (const auto& [name, value] : c.values)
      kvr.WriteValue(Dunlib400::SWCharString(std::u16string_view(name)),
                     Dunlib400::SWCharString(std::u16string_view(value)));
    // Created after the writes, right before the read, so that the events it holds come from
    // reading the settings.
    Dunlib400::SLogCapture capture;
    // The settings themselves are checked in KVRValuesBecomeProperties; here just the logging
    // counts.
    Zeplibhelper400::ReadManagerOrbSettings(KVRRegistry(u""));
    std::vector<std::u16string> warnings;
    for (const auto& event : capture.Events()) {
      // Applies to each captured event, so an event of another level or message fails the case
      // even if its text is right.
      EXPECT_EQ(event.level, 1);
      EXPECT_EQ(event.messageId, 35734u);
      warnings.push_back(event.text.str());
    }
    // Compares number, order and exact wording; a case without expected warnings fails on any
    // event.
    EXPECT_EQ(warnings, c.warnings);
  }
}
