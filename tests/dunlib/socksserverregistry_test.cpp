/*
 * Checks how proxy server entries are read from the registry. Each test runs on an in-memory store
 * set in SetUp, writes entries through AddServer and reads them back as a list of servers. A
 * malformed entry is expected to end the reading with an exception that carries the entry's path.
 */
#include <dunlib/registryexception.h>
#include <dunlib/socksserverregistry.h>
#include <gtest/gtest.h>

using namespace Dunlib400;

namespace {

class SocksServerRegistryTest : public testing::Test {
 protected:
  void SetUp() override { SRegistry::UseInMemoryStoreForTesting(); }
  void TearDown() override { SRegistry::UseFileStore(); }

  // Opens the entry below SocksServers by name, so a second call with the same name changes or
  // adds values in the same entry.
  static void AddServer(const char16_t* entry, std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    CompanyRegistry key(u"SocksServers");
    key.appendKey(entry);
    for (const auto& v : values) key.WriteValue(v.first, v.second);
  }
};

}  // namespace

TEST_F(SocksServerRegistryTest, ReadsServersInRegistryOrder) {
  EXPECT_TRUE(SocksServerRegistry().GetSocksServers().empty());
  AddServer(u"b", {{u"Version", u"5"}, {u"Host", u"proxy1"}, {u"Port", u"1080"}, {u"Authentication", u"TRUE"},
                   {u"UserName", u"u"}, {u"Password", u"p:w@"}});
  // Entry "a" is written after "b" and must come second, so the order isn't alphabetical. Its
  // value names are in lower case, its host is padded with spaces and it has no Authentication,
  // which reads as false.
  AddServer(u"a", {{u"version", u"4"}, {u"host", u" proxy2 "}, {u"port", u"65535"}});
  Registry_SocksServers servers = SocksServerRegistry().GetSocksServers();
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].version, 5);
  EXPECT_EQ(servers[0].host, SWCharString(u"proxy1"));
  EXPECT_EQ(servers[0].port, 1080);
  EXPECT_TRUE(servers[0].authentication);
  EXPECT_EQ(servers[0].userName, SWCharString(u"u"));
  EXPECT_EQ(servers[0].password, SWCharString(u"p:w@"));
  EXPECT_EQ(servers[1].version, 4);
  EXPECT_EQ(servers[1].host, SWCharString(u"proxy2"));
  EXPECT_EQ(servers[1].port, 65535);
  EXPECT_FALSE(servers[1].authentication);
}

TEST_F(SocksServerRegistryTest, OtherVersionsPassMalformedEntriesAreRefused) {
  AddServer(u"1", {{u"Version", u"6"}, {u"Host", u"h"}, {u"Port", u"1"}});
  EXPECT_EQ(SocksServerRegistry().GetSocksServers().at(0).version, 6);

  const struct {
    const char16_t* name;
    const char16_t* data;
  } bad[] = {{u"Version", u"five"}, {u"Version", u""},     {u"Port", u"0"},           {u"Port", u"70000"},
             {u"Port", u"10 80"},   {u"Host", u"  "},      {u"Authentication", u"yes"}, {u"Port", u"99999999999999"}};
  for (const auto& c : bad) {
    SCOPED_TRACE(testing::Message() << c.name[0] << " " << SWCharString(c.data).length());
    SRegistry::UseInMemoryStoreForTesting();
    AddServer(u"1", {{u"Version", u"5"}, {u"Host", u"h"}, {u"Port", u"1080"}});
    // Replaces one value of the valid server, or adds Authentication, so the refusal comes down to
    // that value.
    AddServer(u"1", {{c.name, c.data}});
    try {
      SocksServerRegistry().GetSocksServers();
      ADD_FAILURE() << "no exception";
    } catch (const SRegistryException& e) {
      EXPECT_EQ(e.getPath(), "Software/Velmarch/SocksServers/1");
    }
  }
}
