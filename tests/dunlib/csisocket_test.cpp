/*
 * Exercises CSISocket with real sockets on the loopback addresses, and its text helpers through
 * case tables. TestListener supplies a bound port chosen by the system, which a test reads back
 * and connects to or probes; ReceiveExactly gathers a message that may arrive in pieces. No
 * outside server is contacted, but the lookup tests depend on the host's resolver and service
 * names.
 */
#include <dunlib/csisocket.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "support/widetext.h"

using namespace Dunlib400;
using ZepTest::Narrow;

namespace {

struct Loopback {
  const char16_t* host;
  int32_t family;
};
// The order matters: tests take index 0 as IPv4 and index 1 as IPv6.
constexpr Loopback kLoopbacks[] = {{u"127.0.0.1", CSISocket::FAMILY_IPV4}, {u"::1", CSISocket::FAMILY_IPV6}};

// A socket bound to an ephemeral loopback port, listening unless told not to.
class TestListener {
 public:
  // Any failure returns early with port_ still -1, which ok() reports; a handle opened by then is
  // still closed by the destructor.
  TestListener(const Loopback& where, bool listening = true) {
    CSISocket::SocketAddress address;
    handle_ = CSISocket::socket(where.family);
    if (handle_ == CSISocket::INVALID_HANDLE || !CSISocket::gethostbyname(where.host, where.family, address) ||
        CSISocket::bind(handle_, address) != 0 || (listening && CSISocket::listen(handle_, 8) != 0))
      return;
    port_ = CSISocket::getlocalport(handle_);
  }
  ~TestListener() { close(); }
  // Resetting the handle makes a second call do nothing, so a test may close early and leave the
  // rest to the destructor. The port number is kept and can still be read afterwards.
  void close() {
    if (handle_ != CSISocket::INVALID_HANDLE) CSISocket::close(handle_);
    handle_ = CSISocket::INVALID_HANDLE;
  }
  bool ok() const { return port_ > 0; }
  int32_t port() const { return port_; }
  CSISocket::Handle handle() const { return handle_; }

 private:
  CSISocket::Handle handle_ = CSISocket::INVALID_HANDLE;
  int32_t port_ = -1;
};

// Receives exactly size bytes (waiting at most 5 s each time).
std::string ReceiveExactly(CSISocket::Handle s, size_t size) {
  std::string got;
  char buffer[64];
  while (got.size() < size && CSISocket::isReadable(s, 5) == 1) {
    // The cap leaves bytes of a following message unread: for a size of 100 with 64 received, the
    // next call asks for 36.
    int32_t n = CSISocket::recv(s, buffer, static_cast<int32_t>(std::min(sizeof buffer, size - got.size())));
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace

TEST(CSISocket, ExchangesDataAndSeesPeerCloseOverLoopback) {
  ASSERT_TRUE(CSISocket::initialize());
  for (const Loopback& where : kLoopbacks) {
    SCOPED_TRACE(Narrow(where.host));
    TestListener listener(where);
    ASSERT_TRUE(listener.ok()) << CSISocket::getLastErrorText().c_str();

    CSISocket::Handle client = CSISocket::INVALID_HANDLE;
    ASSERT_EQ(CSISocket::connectMulti(where.host, listener.port(), client), 0);
    // A listening socket turns readable when a connection is pending, so accept below should not
    // block.
    ASSERT_EQ(CSISocket::isReadable(listener.handle(), 5), 1);
    CSISocket::SocketAddress peer;
    CSISocket::Handle server = CSISocket::accept(listener.handle(), &peer);
    ASSERT_NE(server, CSISocket::INVALID_HANDLE);
    EXPECT_EQ(peer.family(), where.family);
    EXPECT_EQ(peer.host().str(), Narrow(where.host));

    EXPECT_EQ(CSISocket::send(client, "APSClassFactory", 15), 15);
    EXPECT_EQ(ReceiveExactly(server, 15), "APSClassFactory");
    EXPECT_EQ(CSISocket::send(server, "\0\0\0\4IOR:", 8), 8);
    // The explicit length is needed: built from the literal alone, the string would end at the
    // first zero byte and be empty.
    EXPECT_EQ(ReceiveExactly(client, 8), std::string("\0\0\0\4IOR:", 8));

    EXPECT_EQ(CSISocket::shutdown(client, CSISocket::SHUTDOWN_SEND), 0);
    EXPECT_EQ(CSISocket::close(client), 0);
    // End of stream makes a socket readable as well; recv then returns 0, which tells an orderly
    // close from an error (-1).
    ASSERT_EQ(CSISocket::isReadable(server, 5), 1);
    char byte;
    EXPECT_EQ(CSISocket::recv(server, &byte, 1), 0);
    // Writing to a closed peer fails without killing the process.
    int32_t sent = 0;
    // The first send may still succeed, because the peer's reset has not come back yet, so sending
    // repeats until one fails or 50 have been tried.
    for (int i = 0; i < 50 && sent >= 0; ++i) sent = CSISocket::send(server, "x", 1);
    EXPECT_EQ(sent, -1);
    CSISocket::close(server);
  }
  CSISocket::uninitialize();
}

TEST(CSISocket, ConnectExUsesTheCallersSocket) {
  for (const Loopback& where : kLoopbacks) {
    SCOPED_TRACE(Narrow(where.host));
    TestListener listener(where);
    ASSERT_TRUE(listener.ok());
    CSISocket::Handle s = CSISocket::socket(where.family);
    ASSERT_NE(s, CSISocket::INVALID_HANDLE);
    // connectMulti hands back a socket of its own, while connectEx works on one the caller made,
    // here with the same family as the address.
    EXPECT_EQ(CSISocket::connectEx(s, where.host, listener.port(), where.family), 0);
    CSISocket::Handle server = CSISocket::accept(listener.handle());
    EXPECT_NE(server, CSISocket::INVALID_HANDLE);
    CSISocket::close(server);
    CSISocket::close(s);
  }
}

TEST(CSISocket, IsReadableTimesOutAndReportsBadHandles) {
  TestListener listener(kLoopbacks[0]);
  ASSERT_TRUE(listener.ok());
  // 0 means that the wait ran out, as against 1 for readable and -1 for a bad handle.
  EXPECT_EQ(CSISocket::isReadable(listener.handle(), 0.02), 0);  // nobody connects

  CSISocket::Handle client = CSISocket::INVALID_HANDLE;
  ASSERT_EQ(CSISocket::connectMulti(u"127.0.0.1", listener.port(), client), 0);
  EXPECT_EQ(CSISocket::isReadable(client, 0.02), 0);  // connected, no data
  CSISocket::close(client);

  // The invalid handle has to give -1 even with a wait of 0, so that it cannot be mistaken for a
  // timeout.
  EXPECT_EQ(CSISocket::isReadable(CSISocket::INVALID_HANDLE, 0), -1);
  char byte;
  EXPECT_EQ(CSISocket::recv(CSISocket::INVALID_HANDLE, &byte, 1), -1);
  EXPECT_EQ(CSISocket::send(CSISocket::INVALID_HANDLE, "x", 1), -1);
  // The failed send just above must have left both an error code and a text for it.
  EXPECT_NE(CSISocket::getLastError(), CSISocket::ERR_NONE);
  EXPECT_FALSE(CSISocket::getLastErrorText().isEmpty());
}

TEST(CSISocket, ConnectFailuresGiveTheirErrorCodes) {
  for (const Loopback& where : kLoopbacks) {
    SCOPED_TRACE(Narrow(where.host));
    // While this socket keeps the port bound, no other process can start listening there and turn
    // the expected refusal into a connection.
    TestListener bound(where, /*listening=*/false);  // holds the port, refuses connections
    ASSERT_TRUE(bound.ok());
    CSISocket::Handle s = CSISocket::INVALID_HANDLE;
    EXPECT_EQ(CSISocket::connectMulti(where.host, bound.port(), s), CSISocket::ERR_CONNREFUSED);
    EXPECT_EQ(CSISocket::getLastError(), CSISocket::ERR_CONNREFUSED);
    // A failed connect leaves the caller no socket to close.
    EXPECT_EQ(s, CSISocket::INVALID_HANDLE);
  }
  CSISocket::Handle s = CSISocket::INVALID_HANDLE;
  // The largest port is 65535, so 70000 is refused as an argument, not as a failed connection.
  EXPECT_EQ(CSISocket::connectMulti(u"127.0.0.1", 70000, s), CSISocket::ERR_INVALID);
  EXPECT_EQ(CSISocket::connectMulti(u"", 13000, s), CSISocket::ERR_HOST_NOT_FOUND);
  // An IPv6 literal has no IPv4 address, so limiting the family makes it a host that cannot be
  // found.
  EXPECT_EQ(CSISocket::connectMulti(u"::1", 13000, s, CSISocket::FAMILY_IPV4), CSISocket::ERR_HOST_NOT_FOUND);
  EXPECT_EQ(s, CSISocket::INVALID_HANDLE);
}

TEST(CSISocket, PortInUseWhileAListenerHoldsIt) {
  for (const Loopback& where : kLoopbacks) {
    SCOPED_TRACE(Narrow(where.host));
    TestListener listener(where);
    ASSERT_TRUE(listener.ok());
    EXPECT_TRUE(CSISocket::is_port_in_use(listener.port(), true, where.host));
    // IPv4 and IPv6 listeners share a port: each is bound to its own family only.
    const Loopback& other = kLoopbacks[where.family == CSISocket::FAMILY_IPV4 ? 1 : 0];
    TestListener twin(other);
    CSISocket::SocketAddress address;
    ASSERT_TRUE(CSISocket::gethostbyname(other.host, other.family, address));
    // Takes the port number that the first listener is holding, to bind it on the other family's
    // loopback address.
    address.setPort(static_cast<uint16_t>(listener.port()));
    CSISocket::Handle s = CSISocket::socket(other.family);
    EXPECT_EQ(CSISocket::bind(s, address), 0) << CSISocket::getLastErrorText().c_str();
    CSISocket::close(s);
    listener.close();
    // The same port must count as free once its holder is closed.
    EXPECT_FALSE(CSISocket::is_port_in_use(listener.port(), true, where.host));
  }
  // Port 0 asks the system to choose a port, so no listener can hold it.
  EXPECT_FALSE(CSISocket::is_port_in_use(0, true));
}

TEST(CSISocket, SplitNamePort) {
  struct Case {
    const char16_t* text;
    int32_t result;
    const char16_t* host;
    int32_t port;
  };
  constexpr int32_t kOk = CSISocket::SPLIT_OK, kBadPort = CSISocket::SPLIT_BAD_PORT,
                    kBadName = CSISocket::SPLIT_BAD_NAME;
  // Unbracketed text with several colons is taken as a bare IPv6 address if it is one: "::1"
  // passes with no port (-1), "a:b:c" is a bad name. A port must be plain digits up to 65535, and
  // "0000080" fails although its value is 80. Brackets are for IPv6 alone, so "[cms]:6400" is a
  // bad name.
  const Case cases[] = {
      {u"cms", kOk, u"cms", -1},
      {u"cms.example.com:6400", kOk, u"cms.example.com", 6400},
      {u"10.1.2.3:0", kOk, u"10.1.2.3", 0},
      {u"h:65535", kOk, u"h", 65535},
      {u"[::1]:6400", kOk, u"::1", 6400},
      {u"[fe80::1%eth0]", kOk, u"fe80::1%eth0", -1},
      {u"::1", kOk, u"::1", -1},
      {u"2001:db8::7", kOk, u"2001:db8::7", -1},
      {u"cms:", kBadPort, nullptr, 0},
      {u"cms:64x", kBadPort, nullptr, 0},
      {u"cms:65536", kBadPort, nullptr, 0},
      {u"cms:-1", kBadPort, nullptr, 0},
      {u"cms: 80", kBadPort, nullptr, 0},
      {u"cms:0000080", kBadPort, nullptr, 0},
      {u"[::1]:x", kBadPort, nullptr, 0},
      {u"", kBadName, nullptr, 0},
      {u":6400", kBadName, nullptr, 0},
      {u"a:b:c", kBadName, nullptr, 0},
      {u"[::1", kBadName, nullptr, 0},
      {u"[::1]6400", kBadName, nullptr, 0},
      {u"[cms]:6400", kBadName, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    // Both outputs start with recognisable values, which shows that a failed split leaves them
    // alone.
    SWCharString host(u"unchanged");
    int32_t port = 6400;
    EXPECT_EQ(CSISocket::splitNamePortDetailed(c.text, host, port), c.result);
    // The short form reports just success or failure, and runs on the same outputs so that the
    // checks below cover both calls.
    EXPECT_EQ(CSISocket::splitNamePort(c.text, host, port), c.result == kOk);
    EXPECT_EQ(host, c.host ? SWCharString(c.host) : SWCharString(u"unchanged"));
    EXPECT_EQ(port, c.host ? c.port : 6400);
  }
}

TEST(CSISocket, AddressTexts) {
  struct Case {
    const char16_t* text;
    bool ipv4, ipv6, loopback4, loopback6;
  };
  // The whole 127.x.x.x range is loopback, hence 127.200.0.9. A mapped IPv4 loopback address
  // counts for both families, and "localhost" is no address text but is accepted by
  // isLoopbackIPv4.
  const Case cases[] = {
      {u"127.0.0.1", true, false, true, false},
      {u"127.200.0.9", true, false, true, false},
      {u"10.0.0.1", true, false, false, false},
      {u"::1", false, true, false, true},
      {u"::ffff:127.0.0.1", false, true, true, true},  // a mapped IPv4 address
      {u"fe80::1%lo", false, true, false, false},
      {u"2001:db8::1", false, true, false, false},
      {u"localhost", false, false, true, false},
      {u"1.2.3", false, false, false, false},
      {u"256.1.1.1", false, false, false, false},
      {u"fe80::1%", false, false, false, false},
      {u"", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(CSISocket::isValidIPv4AddrString(c.text), c.ipv4);
    EXPECT_EQ(CSISocket::isValidIPv6AddrString(c.text), c.ipv6);
    EXPECT_EQ(CSISocket::isValidIPAddrString(c.text), c.ipv4 || c.ipv6);
    EXPECT_EQ(CSISocket::isLoopbackIPv4(c.text), c.loopback4);
    // Texts that are not addresses are left out, so the table makes no promise about
    // isLoopbackIPv6 for a name such as "localhost".
    if (c.ipv4 || c.ipv6) {
      EXPECT_EQ(CSISocket::isLoopbackIPv6(c.text), c.loopback6);
    }
  }
}

TEST(CSISocket, LooksUpLocalNamesAndAddresses) {
  // The old entry shows that a lookup replaces the list rather than adding to it.
  SIArray<SWCharString> addresses{u"stale"};
  ASSERT_TRUE(CSISocket::getipaddresses(u"127.0.0.1", addresses));
  EXPECT_EQ(addresses, SIArray<SWCharString>{u"127.0.0.1"});
  ASSERT_TRUE(CSISocket::getipaddresses(u"localhost", addresses, CSISocket::FAMILY_IPV4));
  // Only the first entry is compared, since a resolver may list more than one address for the
  // name.
  EXPECT_EQ(addresses.front(), SWCharString(u"127.0.0.1"));
  EXPECT_FALSE(CSISocket::getipaddresses(u"::1", addresses, CSISocket::FAMILY_IPV4));
  // A failed lookup empties the list, so the addresses of the previous call cannot be mistaken for
  // its result.
  EXPECT_TRUE(addresses.empty());
  EXPECT_FALSE(CSISocket::getipaddresses(u"localhost", addresses, 12345));

  SWCharString name;
  EXPECT_TRUE(CSISocket::getcanonicalname(u"localhost", name));
  EXPECT_FALSE(name.isEmpty());
  EXPECT_TRUE(CSISocket::gethostname(name));
  EXPECT_FALSE(name.isEmpty());

  // The answer comes from the host's table of well-known services, where http is port 80.
  EXPECT_EQ(CSISocket::getportbyname(u"http"), 80);
  EXPECT_EQ(CSISocket::getportbyname(u"no-such-service-here"), -1);
  EXPECT_EQ(CSISocket::getportbyname(u""), -1);
}

TEST(CSISocket, MatchHosts) {
  struct Case {
    const char16_t* first;
    const char16_t* second;
    bool match;
  };
  const Case cases[] = {
      {u"127.0.0.1:6400", u"127.0.0.1", true},
      {u"LocalHost", u"localhost:6400", true},
      {u"localhost", u"127.0.0.1", true},
      {u"[::1]:6400", u"::1", true},
      {u"127.0.0.1:6401", u"127.0.0.1", false},
      {u"127.0.0.1", u"127.0.0.2", false},
      {u"127.0.0.1", u"::1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.first) + " / " + Narrow(c.second));
    bool possible = false;
    EXPECT_EQ(CSISocket::matchhosts(c.first, c.second, 6400, &possible), c.match);
    // The extra flag must stay false in these rows whether or not the hosts match.
    EXPECT_FALSE(possible);
  }
}

TEST(CSISocket, AppendPortIsUndoneBySplitNamePort) {
  struct Case {
    const char16_t* host;
    int32_t port;
    const char16_t* text;
  };
  const Case cases[] = {
      {u"cms.example.com", 6400, u"cms.example.com:6400"},
      {u"10.1.2.3", 0, u"10.1.2.3:0"},
      {u"::1", 13000, u"[::1]:13000"},
      {u"fe80::1%eth0", 65535, u"[fe80::1%eth0]:65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.host));
    // A host with colons of its own gets brackets, or the split could not tell where the port
    // begins: "::1" and 13000 give "[::1]:13000".
    const SWCharString text = CSISocket::appendPort(c.host, c.port);
    EXPECT_EQ(text, SWCharString(c.text));
    SWCharString host;
    // Starts at -1 because 0 is a real port in this table and must be seen to be written.
    int32_t port = -1;
    ASSERT_TRUE(CSISocket::splitNamePort(text, host, port));
    EXPECT_EQ(host, SWCharString(c.host));
    EXPECT_EQ(port, c.port);
  }
  // A host that already has its brackets is not wrapped again.
  EXPECT_EQ(CSISocket::appendPort(u"[::1]", 80), SWCharString(u"[::1]:80"));
}

TEST(CSISocket, NthAddressOfThisHost) {
  SWCharString name, first;
  SIArray<SWCharString> all;
  ASSERT_TRUE(CSISocket::gethostname(name));
  // Whether a machine can resolve its own name depends on its setup, so the test is skipped there
  // instead of failing.
  if (!CSISocket::getipaddresses(name, all)) GTEST_SKIP() << "this host's name does not resolve";
  ASSERT_TRUE(CSISocket::getnthipstring(0, first));
  EXPECT_EQ(first, all.front());
  SWCharString untouched(u"untouched");
  // The size is one past the last index and -1 is one before the first; both must fail and leave
  // the output as it was.
  EXPECT_FALSE(CSISocket::getnthipstring(static_cast<int32_t>(all.size()), untouched));
  EXPECT_FALSE(CSISocket::getnthipstring(-1, untouched));
  EXPECT_EQ(untouched, SWCharString(u"untouched"));
}

TEST(CSISocket, PingMarksOnlyListeningTargetsUp) {
  ASSERT_TRUE(CSISocket::initialize());
  TestListener listening4(kLoopbacks[0]), listening6(kLoopbacks[1]);
  TestListener refused(kLoopbacks[0], /*listening=*/false);
  // listening6 is not required, so the test also runs on a host without IPv6; its target is added
  // below when it is there.
  ASSERT_TRUE(listening4.ok() && refused.ok());
  // Each flag starts as the opposite of what is expected, so ping has to write every one of them
  // to pass.
  SIArray<CSISocket::ServerToPing> targets{
      {u"127.0.0.1", listening4.port(), false, {}},
      {u"localhost", refused.port(), true, {}},
      {u"no-such-host.invalid", 80, true, {}},
      {u"127.0.0.1", 0, true, {}},
      // A server whose first address refuses and whose second listens: up, at the second.
      {u"127.0.0.1", refused.port(), false, {{u"no-such-host.invalid", 80}, {u"127.0.0.1", listening4.port()}}},
  };
  if (listening6.ok()) targets.push_back({u"::1", listening6.port(), false, {}});

  const auto began = std::chrono::steady_clock::now();
  const int32_t up = CSISocket::ping(targets, 10);
  // These targets should answer or fail at once, so ping must return when the outcomes are known
  // rather than wait out its limit.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));

  EXPECT_TRUE(targets[0].up);
  EXPECT_FALSE(targets[1].up);
  EXPECT_FALSE(targets[2].up);
  EXPECT_FALSE(targets[3].up);
  EXPECT_TRUE(targets[4].up);
  // The target's port has changed from the refused one to that of the alternative that answered.
  EXPECT_EQ(targets[4].port, listening4.port());
  if (listening6.ok()) {
    EXPECT_TRUE(targets[5].up);
  }
  // Counts targets 0 and 4, and target 5 when IPv6 is available; a server with several addresses
  // counts once.
  EXPECT_EQ(up, listening6.ok() ? 3 : 2);
  CSISocket::uninitialize();
}
