/*
 * Checks how a map of ooc properties turns into omniORB options. The tests pass
 * TranslateOBProperties the properties, whether SSL is available and the host's IPv6 addresses,
 * then compare the returned name and value pairs through Option. What is not translated is checked
 * too: ignored holds bare property names, problems holds name=value for values that cannot be
 * used. No ORB is started.
 */
#include <orb/omnioptions.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins the values of every option called name in the order they stand, so a repeated endPoint has
// its order and count compared too. An absent option gives an empty string.
std::string Option(const OmniOrbTranslation& t, const std::string& name) {
  std::string joined;
  for (const auto& [n, v] : t.options) {
    if (n == name) joined += (joined.empty() ? "" : " | ") + v;
  }
  return joined;
}

}  // namespace

TEST(TranslateOBProperties, ConnectorsAcceptorsAndPublishing) {
  const struct {
    const char* name;
    OBPropertyMap properties;
    bool ssl;
    const char* client;
    const char* endpoints;
    const char* server;
    const char* publish;
    // A row that leaves this out gets two addresses; the row for a host without IPv6 ends with {}
    // to pass an empty list.
    std::vector<std::string> ipv6 = {"::1", "fd00::2"};
  } cases[] = {
      {"defaults without SSL", {}, false, "* tcp", "giop:tcp::", "* tcp", "addr"},
      {"defaults with SSL", {}, true, "* ssl,tcp", "giop:ssl:: | giop:tcp::", "* ssl,tcp", "addr"},
      {"ssl only",
       {{"ooc.orb.add_iiop_connector", "false"},
        {"ooc.boa.add_iiop_acceptor", "false"},
        {"ooc.boa.add_iiop_acceptor6", "false"},
        {"ooc.boa.port", "4100"},
        {"ooc.fssl.port", "4101"}},
       true, "* ssl", "giop:ssl::4101", "* ssl", "addr"},
      {"ssl asked but no context",
       {{"ooc.orb.add_iiop_connector", "false"},
        {"ooc.boa.add_iiop_acceptor", "False"},
        {"ooc.boa.add_iiop_acceptor6", "FALSE"}},
       false, "* none", "giop:tcp:127.0.0.1:", "* none", "addr"},
      {"plain only, IPv4", {{"ooc.fssl.add_fssl_connector", "false"}, {"ooc.fssl.add_fssl_acceptor", "false"},
                            {"ooc.boa.add_iiop_acceptor6", "false"}, {"ooc.boa.port", "4100"}},
       true, "* tcp", "giop:tcp:0.0.0.0:4100", "* tcp", "addr"},
      {"plain only, IPv6: each address, never the wildcard that takes IPv4 too",
       {{"ooc.boa.add_iiop_acceptor", "false"}, {"ooc.boa.numeric", "false"}, {"ooc.boa.port", "4100"}}, false,
       "* tcp", "giop:tcp:[::1]:4100 | giop:tcp:[fd00::2]:4100", "* tcp", "fqdn|addr"},
      {"plain only, IPv6, on a host without IPv6", {{"ooc.boa.add_iiop_acceptor", "false"}}, false, "* tcp",
       "giop:tcp:127.0.0.1:", "* none", "addr", {}},
      {"host names published",
       {{"ooc.boa.host", "srv.example.com"}, {"ooc.fssl.host", "ssl.example.com"}, {"ooc.boa.numeric", "true"}},
       true, "* ssl,tcp", "giop:ssl:: | giop:tcp::", "* ssl,tcp", "giop:ssl:ssl.example.com:,giop:tcp:srv.example.com:"},
  };
  // The rows expect False and FALSE to count as false, and each must leave ignored and problems
  // empty, so every property in the table has to be recognised.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OmniOrbTranslation t = TranslateOBProperties(c.properties, c.ssl, c.ipv6);
    EXPECT_EQ(Option(t, "clientTransportRule"), c.client);
    EXPECT_EQ(Option(t, "endPoint"), c.endpoints);
    EXPECT_EQ(Option(t, "serverTransportRule"), c.server);
    EXPECT_EQ(Option(t, "endPointPublish"), c.publish);
    EXPECT_TRUE(t.ignored.empty());
    EXPECT_TRUE(t.problems.empty());
  }
}

TEST(TranslateOBProperties, PoolsTimeoutsThreadsAndLeftovers) {
  const OmniOrbTranslation t = TranslateOBProperties({{"ooc.orb.connectionPool", "5"},
                                                      {"ooc.orb.client_timeout", "1200"},
                                                      {"ooc.orb.server_timeout", "60"},
                                                      {"ooc.boa.conc_model", "thread_pool"},
                                                      {"ooc.boa.thread_pool", "32"},
                                                      {"ooc.orb.inboundSocksServer", "socks://4;h:1080"},
                                                      {"ooc.boa.port", "70000"}},
                                                     false, {});
  EXPECT_EQ(Option(t, "maxGIOPConnectionPerServer"), "5");
  EXPECT_EQ(Option(t, "outConScanPeriod"), "1200");
  EXPECT_EQ(Option(t, "inConScanPeriod"), "60");
  // With thread_pool as the concurrency model, one thread per connection is turned off and the
  // pool size of 32 passes through.
  EXPECT_EQ(Option(t, "threadPerConnectionPolicy"), "0");
  EXPECT_EQ(Option(t, "maxServerThreadPoolSize"), "32");
  EXPECT_EQ(Option(t, "verifyObjectExistsAndType"), "0");
  // 70000 is above 65535, the highest TCP port, so the endpoint is left without a port and the
  // pair is reported as a problem.
  EXPECT_EQ(Option(t, "endPoint"), "giop:tcp::");
  EXPECT_EQ(t.ignored, std::vector<std::string>{"ooc.orb.inboundSocksServer"});
  EXPECT_EQ(t.problems, std::vector<std::string>{"ooc.boa.port=70000"});

  // Without conc_model the pool size sets no option. A connection pool that is not a number sets
  // none either, but is reported.
  const OmniOrbTranslation perRequest =
      TranslateOBProperties({{"ooc.boa.thread_pool", "32"}, {"ooc.orb.connectionPool", "many"}}, false, {});
  EXPECT_EQ(Option(perRequest, "threadPerConnectionPolicy"), "");
  EXPECT_EQ(Option(perRequest, "maxServerThreadPoolSize"), "");
  EXPECT_EQ(Option(perRequest, "maxGIOPConnectionPerServer"), "");
  EXPECT_EQ(perRequest.problems, std::vector<std::string>{"ooc.orb.connectionPool=many"});
}

TEST(TranslateOBProperties, ClientPolicies) {
  const OmniOrbTranslation t = TranslateOBProperties(
      {{"ooc.orb.connectionPool", "many"}, {"ooc.policy.connection_pool", "5"}, {"ooc.policy.timeout", "30000"}},
      false, {});
  // The client policy wins over the ORB-wide property, which here holds an unusable value.
  EXPECT_EQ(Option(t, "maxGIOPConnectionPerServer"), "5");
  EXPECT_EQ(Option(t, "clientCallTimeOutPeriod"), "30000");
  EXPECT_EQ(Option(t, "clientConnectTimeOutPeriod"), "30000");

  // With no pool policy the ORB property's 7 is used. A timeout of 0 sets neither period.
  const OmniOrbTranslation unbounded =
      TranslateOBProperties({{"ooc.orb.connectionPool", "7"}, {"ooc.policy.timeout", "0"}}, false, {});
  EXPECT_EQ(Option(unbounded, "maxGIOPConnectionPerServer"), "7");
  EXPECT_EQ(Option(unbounded, "clientCallTimeOutPeriod"), "");
  EXPECT_EQ(Option(unbounded, "clientConnectTimeOutPeriod"), "");

  // A connect_timeout replaces the general timeout for connecting only: calls keep 30000 while
  // connects get 3000.
  const OmniOrbTranslation shortConnect = TranslateOBProperties(
      {{"ooc.policy.timeout", "30000"}, {"ooc.policy.connect_timeout", "3000"}}, false, {});
  EXPECT_EQ(Option(shortConnect, "clientCallTimeOutPeriod"), "30000");
  EXPECT_EQ(Option(shortConnect, "clientConnectTimeOutPeriod"), "3000");
}
