// The server factory's pure rules: port specifications, interface texts,
// the IPv6 default, which listeners start, the manager's pass schedule and
// settings, and the exception's texts.

#include <dunlib/logcapture.h>
#include <dunlib/szepstring.h>
#include <gtest/gtest.h>
#include <zeplibhelper/yorvsimplefactory.h>

#include <string>

#include "../../libs/cpp/zeplibhelper/serverfactory/factoryaddressing.h"
#include "../../libs/cpp/zeplibhelper/serverfactory/passschedule.h"
#include "support/testorb.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace Zeplibhelper400::detail;

namespace {

// A specification is a plain number, or a number and a service name in either order around a
// colon. A known service wins over the number, so "http:6400" gives 80, and the number counts only
// when the service is unknown. Anything else gives 0, including a service name without a number
// beside it. The rows depend on the machine's service table: http and ftp must be in it and
// nosuchservice must not.
TEST(YORVSimpleFactory, PortSpecification) {
  // /etc/services: http 80, ftp 21.
  const struct {
    const char16_t* spec;
    uint16_t port;
  } cases[] = {
      {u"", 0},
      {u"6400", 6400},
      {u"65535", 65535},
      {u"65536", 0},
      {u"http:6400", 80},
      {u"6400:http", 80},
      {u"ftp:6400", 21},
      {u"nosuchservice:6400", 6400},
      {u"6400:nosuchservice", 6400},
      {u"http", 0},
      {u"6400x", 0},
      {u"http:ftp", 0},
      {u"http:", 0},
      {u"64x:http", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::u16string(c.spec).size());
    // The length alone does not tell the rows apart, as "http:6400" and "6400:http" both have nine
    // characters, so the message adds the text itself. Copying each char16_t into a char is enough
    // because the specifications are plain ASCII.
    EXPECT_EQ(PortFromSpecification(c.spec), c.port) << std::string(c.spec, c.spec + std::u16string(c.spec).size());
  }
}

// A leading number means that there is no host, so "6400:http" is a port specification as a whole,
// while "myhost:http" is split at the colon. Brackets keep the colons of an IPv6 address from
// being taken for the separator and are not part of the host.
TEST(YORVSimpleFactory, InterfaceName) {
  const struct {
    const char16_t* spec;
    const char16_t* host;
    const char16_t* port;
  } cases[] = {
      {u"", u"", u""},
      {u"6400", u"", u"6400"},
      {u"myhost", u"myhost", u""},
      {u"myhost:6400", u"myhost", u"6400"},
      {u"6400:http", u"", u"6400:http"},
      {u"myhost:http", u"myhost", u"http"},
      {u"[::1]:6400", u"::1", u"6400"},
      {u"[::1]", u"::1", u""},
  };
  for (const auto& c : cases) {
    // Both outputs are new for each row, so a value left from the row before cannot stand in for
    // one that the call failed to set.
    SWCharString host;
    SWCharString port;
    YORVSimpleFactory::GetInterfaceName(c.spec, host, port);
    EXPECT_EQ(host, SWCharString(c.host)) << std::u16string(c.spec).size();
    EXPECT_EQ(port, SWCharString(c.port)) << std::u16string(c.spec).size();
  }
}

// The first argument is the IPv4 interface, the second the IPv6 one. A given IPv6 interface stays
// as it is. An empty one takes over a host name, which may resolve in both families, but not a
// numeric IPv4 address, which cannot serve IPv6.
TEST(YORVSimpleFactory, IPv6InterfaceDefault) {
  EXPECT_EQ(DefaultIPv6Interface(u"127.0.0.1", u""), SWCharString());
  EXPECT_EQ(DefaultIPv6Interface(u"localhost", u""), SWCharString(u"localhost"));
  EXPECT_EQ(DefaultIPv6Interface(u"localhost", u"::1"), SWCharString(u"::1"));
  EXPECT_EQ(DefaultIPv6Interface(u"", u""), SWCharString());
}

// A family starts only if it was set up. A loopback listener gives way when the other family is
// set up on an address that is not loopback, and an interface that was not named gives way to one
// that was. The last row shows that this holds even if the named family failed: IPv4 is down and
// IPv6 is held back, so nothing starts although noSocket is false.
TEST(YORVSimpleFactory, ListenerStartRules) {
  // {interface given, set up, loopback} for IPv4 and IPv6 -> {no socket, start IPv4, start IPv6}, the traces
  // before each start ("" for none) and which family is not started for its unnamed interface
  const std::u16string both = u"Starting listener for IPv4 and IPv6\n", v4 = u"Starting listener for IPv4\n",
                       v6 = u"Starting listener for IPv6\n", v4Only = u"Starting listener for IPv4 (not loopback)\n",
                       v6Only = u"Starting listener for IPv6 (not loopback)\n";
  const struct {
    ListenerState ipv4, ipv6;
    bool noSocket, start4, start6;
    std::u16string trace4, trace6;
    bool unnamed4, unnamed6;
  } cases[] = {
      {{false, false, false}, {false, false, false}, true, false, false, u"", u"", false, false},
      {{false, true, false}, {false, true, false}, false, true, true, v4Only, v6Only, false, false},  // every address, host not loopback
      {{false, true, true}, {false, true, true}, false, true, true, both, u"", false, false},        // both loopback
      {{true, true, false}, {true, true, true}, false, true, false, v4Only, u"", false, false},      // only IPv6 loopback
      {{true, true, true}, {true, true, false}, false, false, true, u"", v6Only, false, false},      // only IPv4 loopback
      {{true, true, true}, {false, true, true}, false, true, false, v4, u"", false, true},           // numeric IPv4, IPv6 empty
      {{false, true, false}, {true, true, false}, false, false, true, u"", v6, true, false},         // IPv6 named, IPv4 empty
      {{true, false, false}, {true, true, false}, false, false, true, u"", v6, false, false},        // IPv4 failed
      {{true, true, false}, {true, false, false}, false, true, false, v4, u"", false, false},        // IPv6 failed
      {{true, false, false}, {false, true, false}, false, false, false, u"", u"", false, true},      // IPv4 failed, IPv6 not named
  };
  // A start without a trace may carry a null pointer, from which a std::u16string must not be
  // built, so null becomes the empty text that the table uses for "none".
  const auto text = [](const char16_t* trace) { return std::u16string(trace ? trace : u""); };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(row++);
    const ListenerStart start = ListenersToStart(c.ipv4, c.ipv6);
    EXPECT_EQ(start.noSocket, c.noSocket);
    EXPECT_EQ(start.startIPv4, c.start4);
    EXPECT_EQ(start.startIPv6, c.start6);
    EXPECT_TRUE(text(start.ipv4Trace) == c.trace4);
    EXPECT_TRUE(text(start.ipv6Trace) == c.trace6);
    EXPECT_EQ(start.ipv4Unnamed, c.unnamed4);
    EXPECT_EQ(start.ipv6Unnamed, c.unnamed6);
  }
}

// Twelve passes with false as the first argument wait INITIAL_WAIT_MS each, and the thirteenth
// changes to the interval passed with it.
TEST(YORVSimpleFactoryMgr, PassSchedule) {
  PassSchedule none;
  for (int pass = 1; pass <= 12; ++pass) EXPECT_EQ(none.AfterPass(false, 30000), INITIAL_WAIT_MS) << pass;
  EXPECT_EQ(none.AfterPass(false, 30000), 30000);
  EXPECT_EQ(none.AfterPass(true, 90000), 30000);  // the interval is read once

  // A pass with true ends the initial phase at once, here after two passes instead of twelve.
  PassSchedule found;
  EXPECT_EQ(found.AfterPass(false, 30000), INITIAL_WAIT_MS);
  EXPECT_EQ(found.AfterPass(true, 30000), 30000);
  EXPECT_FALSE(found.initialPhase());

  PassSchedule zero;
  // An interval of 0 is replaced by the default, so the wait between passes does not drop to
  // nothing.
  EXPECT_EQ(zero.AfterPass(true, 0), DEFAULT_INTERVAL_MS);
}

// The same text in seconds is read as an interval in milliseconds and as a 16-bit timeout, and the
// two treat large values differently. 3000000 seconds are 3000000000 ms, so the interval is cut to
// its maximum, while the timeout falls back to its default. The twenty-digit number does not fit
// even 64 bits and gives both defaults.
TEST(YORVSimpleFactoryMgr, Settings) {
  const struct {
    const char16_t* text;
    int64_t intervalMs;
    int16_t timeout;
  } cases[] = {
      {u"30", 30000, 30},
      {u"", DEFAULT_INTERVAL_MS, DEFAULT_PING_TIMEOUT_S},
      {u"abc", DEFAULT_INTERVAL_MS, DEFAULT_PING_TIMEOUT_S},
      {u"0", DEFAULT_INTERVAL_MS, DEFAULT_PING_TIMEOUT_S},
      {u"-5", DEFAULT_INTERVAL_MS, DEFAULT_PING_TIMEOUT_S},
      {u"3000000", MAX_INTERVAL_MS, DEFAULT_PING_TIMEOUT_S},  // past 32-bit milliseconds and 16 bits
      {u"99999999999999999999", DEFAULT_INTERVAL_MS, DEFAULT_PING_TIMEOUT_S},
      {u"32767", 32767000, 32767},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntervalFromSetting(c.text), c.intervalMs) << std::u16string(c.text).size();
    EXPECT_EQ(PingTimeoutFromSetting(c.text), c.timeout) << std::u16string(c.text).size();
  }
  EXPECT_EQ(BoundedInterval(-1), DEFAULT_INTERVAL_MS);
  // The braces make the shifted value 64 bits wide; shifting a plain int by 40 would be undefined.
  EXPECT_EQ(BoundedInterval(int64_t{1} << 40), MAX_INTERVAL_MS);
  // Milliseconds below one second pass unchanged, so only values that are not positive get the
  // default.
  EXPECT_EQ(BoundedInterval(250), 250);
}

// What a host prints: every placeholder filled, the subject in the reason.
TEST(YORVSimpleFactoryException, Texts) {
  using E = YORVSimpleFactoryException;
  // The code selects the sentence and the subject goes inside it. ERR_Parameters has no place for
  // a subject, so its row leaves it empty.
  const struct {
    uint16_t code;
    const char16_t* subject;
    const char16_t* message;
    const char16_t* summary;
  } cases[] = {
      {E::ERR_NamingService, u"127.0.0.1:44385", u"",
       u"The server factory could not start: The name service at 127.0.0.1:44385 could not be used."},
      {E::ERR_FailBound, u"demo.SampleServer", u"",
       u"The server factory could not start: The server factory could not register in the name service: "
       u"demo.SampleServer."},
      {E::ERR_Socket, u"The port of the server factory is in use", u"\nPort is in use: 1234",
       u"The server factory could not start: A socket of the server factory failed (The port of the server factory "
       u"is in use).\nPort is in use: 1234"},
      {E::ERR_Parameters, u"", u"", u"The server factory could not start: the server factory has neither a name nor a port"},
  };
  for (const auto& c : cases) {
    const E e(c.code, c.subject, c.message);
    EXPECT_EQ(e.ErrCode(), c.code);
    EXPECT_EQ(e.summary(), SWCharString(c.summary));
    // The message is appended as it stands, with no separator, which is why the socket row brings
    // its own line break.
    EXPECT_EQ(e.summary(), e.toString() + c.message);
  }
}

// The tests of this fixture run the factory inside the test process and share one ORB for the
// whole suite. Each test deletes its factory itself, before the ORB goes.
class YORVSimpleFactoryLocal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orb_ = ZepTest::InitTestOrb(); }
  static void TearDownTestSuite() {
    // The ORB is held as a plain pointer, which releases nothing by itself. It is destroyed first,
    // since that call still needs the reference that release gives up.
    orb_->destroy();
    CORBA::release(orb_);
  }
  static CORBA::ORB_ptr orb_;
};
CORBA::ORB_ptr YORVSimpleFactoryLocal::orb_ = CORBA::ORB::_nil();

TEST_F(YORVSimpleFactoryLocal, ConstructionAndState) {
  // After the ORB come name, kind, name server, context, the IPv4 and IPv6 interfaces and the port
  // specification. The port is worked out during construction, so 80 can be read without a start.
  auto* factory = new YORVSimpleFactory(orb_, u"t.Local", u"Kind", u"", u"ctx", u"", u"", u"http:6400", u"", u"", true);
  EXPECT_EQ(factory->portNumber(), 80);
  EXPECT_TRUE(factory->isDisabled());
  factory->disableServer(false);
  EXPECT_FALSE(factory->isDisabled());
  factory->setServerToken(u"token");
  EXPECT_EQ(factory->getServerToken(), SWCharString(u"token"));
  CORBA::WString_var started = factory->startTime();
  const SWCharString text = SZEPString::FromWire(started.in());
  // The text has 24 characters and a closing line feed, which callers receive as part of it.
  EXPECT_EQ(text.length(), 25u);  // "Sun Dec 27 17:05:51 2026\n"
  EXPECT_EQ(text, factory->getStartTimeInternal().Format(u"ddd MMM dd HH:mm:ss yyyy\n", TZ_UTC));
  EXPECT_TRUE(factory->isServerReady());
  // The factory was never made ready with an object adapter, so it can be deleted directly; the
  // peer process, which does that, ends its factory through killServer instead.
  delete factory;
}

TEST_F(YORVSimpleFactoryLocal, NeitherNameNorPort) {
  auto* factory = new YORVSimpleFactory(orb_, u"", u"Kind", u"", u"ctx", u"", u"", u"", u"", u"", true);
  try {
    factory->startServer();
    // This records the failure without leaving the test, so the factory is still deleted below.
    ADD_FAILURE() << "no exception";
  } catch (const YORVSimpleFactoryException& e) {
    EXPECT_EQ(e.ErrCode(), YORVSimpleFactoryException::ERR_Parameters);
  }
  delete factory;
}

// A name-server address that is not host:port: the library gives no handle,
// the start goes on without registering, starts no rebind thread, and the
// event record says why.
TEST_F(YORVSimpleFactoryLocal, AMalformedNameServerAddressIsNotRetried) {
  auto* factory =
      new YORVSimpleFactory(orb_, u"t.Malformed", u"Kind", u"no/such:1", u"ctx", u"", u"", u"", u"", u"", true);
  // The capture begins after construction, so it holds what startServer reports and nothing from
  // the constructor.
  SLogCapture capture;
  factory->startServer();
  std::vector<std::u16string> events;
  for (const auto& event : capture.Events()) events.push_back(event.text.str());
  // Comparing the whole list also proves that there is just one record; a second one would fail
  // the test.
  EXPECT_EQ(events, std::vector<std::u16string>{u"The name-service library refused the name-server address no/such:1: "
                                                u"it must be host:port. The server factory does not register and "
                                                u"does not retry."});
  for (const auto& trace : capture.Traces())
    EXPECT_EQ(trace.text.find(u"launching nameserver thread"), SWCharString::npos);
  // A factory that could not register still counts as ready.
  EXPECT_TRUE(factory->isServerReady());
  delete factory;
}

}  // namespace
