/*
 * Drives GetIOR against a scripted peer on the loopback address. Each reply test starts a
 * ScriptedPeer, whose thread accepts one connection, records the request and plays back prepared
 * bytes, while the test thread calls GetIOR directly or through Fetch. Results, returned lengths
 * and buffer contents are then compared, including what GetIOR must leave untouched. The last test
 * needs no peer and uses a bound port that refuses connections.
 */
#include <dunlib/csisocket.h>
#include <gtest/gtest.h>
#include <zeplibhelper/getior.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

// The most significant byte goes first: 300 becomes 00 00 01 2C.
std::string BigEndian(uint32_t n) {
  const char bytes[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                         static_cast<char>(n)};
  return std::string(bytes, 4);
}

// Wire form of a reply: each text follows its own length, without a terminator. Reply("IOR:ab",
// "name") is 4 + 6 + 4 + 4 = 18 bytes.
std::string Reply(const std::string& ior, const std::string& name) {
  return BigEndian(static_cast<uint32_t>(ior.size())) + ior + BigEndian(static_cast<uint32_t>(name.size())) + name;
}

// After its reply the peer closes the connection, or keeps it open until the client closes it.
enum class Then { Close, Stall };

// A one-connection discovery listener on 127.0.0.1: it reads the request
// (requestSize bytes), sends the reply in the given pieces, one send each, then closes or stalls.
class ScriptedPeer {
 public:
  // Port 0 lets the system choose. An early return leaves port_ at -1, which ok() reports, and
  // starts no thread.
  ScriptedPeer(size_t requestSize, std::vector<std::string> pieces, Then then, uint16_t port = 0) {
    CSISocket::initialize();
    listener_ = CSISocket::socket(CSISocket::FAMILY_IPV4);
    CSISocket::SocketAddress address;
    if (listener_ == CSISocket::INVALID_HANDLE ||
        !CSISocket::gethostbyname(u"127.0.0.1", CSISocket::FAMILY_IPV4, address))
      return;
    address.setPort(port);
    if (CSISocket::bind(listener_, address) != 0 || CSISocket::listen(listener_, 4) != 0) return;
    port_ = CSISocket::getlocalport(listener_);
    // Started last, when the listener is ready and port_ is set; the lambda copies the script but
    // reaches the members through this.
    thread_ = std::thread([=] { Serve(requestSize, pieces, then); });
  }
  ~ScriptedPeer() {
    // The thread uses the listener, so it has to end before the handle is closed.
    if (thread_.joinable()) thread_.join();
    if (listener_ != CSISocket::INVALID_HANDLE) CSISocket::close(listener_);
    CSISocket::uninitialize();
  }
  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  // The bytes the client sent; read after GetIOR returned.
  std::string Request() {
    // Joining makes the thread's writes to request_ visible here without a lock. The destructor
    // then finds nothing left to join.
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  void Serve(size_t requestSize, const std::vector<std::string>& pieces, Then then) {
    // Bounded, so that the join cannot hang when the client never connects.
    if (CSISocket::isReadable(listener_, 10) != 1) return;
    CSISocket::Handle connection = CSISocket::accept(listener_);
    if (connection == CSISocket::INVALID_HANDLE) return;
    char buffer[256];
    while (request_.size() < requestSize && CSISocket::isReadable(connection, 10) == 1) {
      // Asks for no more than the missing bytes, so request_ never grows past requestSize.
      int32_t n = CSISocket::recv(connection, buffer, static_cast<int32_t>(std::min(sizeof buffer, requestSize - request_.size())));
      if (n <= 0) break;
      request_.append(buffer, static_cast<size_t>(n));
    }
    for (const std::string& piece : pieces) CSISocket::send(connection, piece.data(), static_cast<int32_t>(piece.size()));
    if (then == Then::Stall) {
      // Discards input until the client closes, or until 30 seconds pass without any.
      while (CSISocket::isReadable(connection, 30) == 1 && CSISocket::recv(connection, buffer, sizeof buffer) > 0) {
      }
    }
    CSISocket::close(connection);
  }

  CSISocket::Handle listener_ = CSISocket::INVALID_HANDLE;
  int port_ = -1;
  std::string request_;
  std::thread thread_;
};

struct Outcome {
  int result;
  uint32_t iorLength;
  std::string ior;
  uint32_t nameLength;
  std::string name;
};

// Fill character for the output buffers; it occurs in none of the replies, so finding it means
// that GetIOR did not write there.
constexpr char kUntouched = '#';

// Each buffer is one byte larger than the capacity GetIOR is told, so a write just past the end
// shows up. The returned strings hold the whole buffer, not only the delivered text.
Outcome Fetch(int port, uint32_t iorCapacity, uint32_t nameCapacity, const char* kind = "pjs") {
  Outcome out{};
  std::vector<char> ior(iorCapacity + 1, kUntouched), name(nameCapacity + 1, kUntouched);
  // The length is in/out: capacity going in, size including the zero byte coming back.
  out.iorLength = iorCapacity;
  out.nameLength = nameCapacity;
  out.result = GetIOR("127.0.0.1", port, kind, ior.data(), &out.iorLength, name.data(), &out.nameLength);
  out.ior.assign(ior.data(), ior.size());
  out.name.assign(name.data(), name.size());
  return out;
}

class GetIORTest : public ::testing::Test {
 protected:
  // Runs after each test, so the short waits set for stalled peers do not carry over into the next
  // one.
  void TearDown() override { SetGetIORWaitsForTesting(0, 0); }
};

}  // namespace

TEST_F(GetIORTest, SendsTheKindAndDeliversIORAndNameWithTheirZeroBytes) {
  const std::string ior = "IOR:" + std::string(296, 'a');  // 300 characters
  // The IOR needs 300 + 1 bytes and "factory" 7 + 1. The second and third cases are each one byte
  // short in one buffer, and the other text must still be delivered.
  struct Case {
    uint32_t iorCapacity, nameCapacity;
    int result;
    bool iorCopied, nameCopied;
  } cases[] = {
      {301, 8, GETIOR_OK, true, true},
      {300, 8, GETIOR_BUFFER_TOO_SMALL, false, true},
      {301, 7, GETIOR_BUFFER_TOO_SMALL, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iorCapacity << "/" << c.nameCapacity);
    ScriptedPeer peer(3, {Reply(ior, "factory")}, Then::Close);
    ASSERT_TRUE(peer.ok());
    Outcome out = Fetch(peer.port(), c.iorCapacity, c.nameCapacity);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(peer.Request(), "pjs");
    if (c.iorCopied) {
      EXPECT_EQ(out.iorLength, 301u);
      EXPECT_EQ(out.ior.substr(0, 301), ior + '\0');
    } else {
      // A text that does not fit leaves both the length and the buffer as they were, with no
      // truncated copy.
      EXPECT_EQ(out.iorLength, c.iorCapacity);
      EXPECT_EQ(out.ior, std::string(c.iorCapacity + 1, kUntouched));
    }
    if (c.nameCopied) {
      EXPECT_EQ(out.nameLength, 8u);
      EXPECT_EQ(out.name.substr(0, 8), std::string("factory") + '\0');
    } else {
      EXPECT_EQ(out.name, std::string(c.nameCapacity + 1, kUntouched));
    }
  }
}

TEST_F(GetIORTest, SendsTheDefaultKindAndReadsTheNameEvenWithoutANameBuffer) {
  ScriptedPeer peer(15, {Reply("IOR:01", "")}, Then::Close);
  ASSERT_TRUE(peer.ok());
  char ior[16];
  uint32_t length = sizeof ior;
  EXPECT_EQ(GetIOR("127.0.0.1", peer.port(), nullptr, ior, &length, nullptr, nullptr), GETIOR_OK);
  EXPECT_EQ(length, 7u);
  EXPECT_STREQ(ior, "IOR:01");
  EXPECT_EQ(peer.Request(), "APSClassFactory");  // 15 bytes, no terminator
}

TEST_F(GetIORTest, DefaultsToLocalhostPort13000) {
  // The port is fixed because the call under test passes 0 and no host; a port already in use
  // skips the test.
  ScriptedPeer peer(15, {Reply("IOR:", "n")}, Then::Close, 13000);
  if (!peer.ok()) GTEST_SKIP() << "port 13000 is taken on this machine";
  char ior[16];
  uint32_t length = sizeof ior;
  EXPECT_EQ(GetIOR(nullptr, 0, nullptr, ior, &length, nullptr, nullptr), GETIOR_OK);
  EXPECT_EQ(peer.Request(), "APSClassFactory");
}

TEST_F(GetIORTest, ResumesReadsThatArriveInPieces) {
  std::vector<std::string> pieces;
  // 26 one-byte sends, so a read may end even inside a length field and has to be continued.
  for (char c : Reply("IOR:0123456789", "name")) pieces.emplace_back(1, c);
  ScriptedPeer peer(3, pieces, Then::Close);
  ASSERT_TRUE(peer.ok());
  Outcome out = Fetch(peer.port(), 64, 64);
  EXPECT_EQ(out.result, GETIOR_OK);
  EXPECT_EQ(out.ior.substr(0, out.iorLength), std::string("IOR:0123456789") + '\0');
  EXPECT_EQ(out.name.substr(0, out.nameLength), std::string("name") + '\0');
}

TEST_F(GetIORTest, FailsOnShortOrOversizedReplies) {
  // Offsets in the 18 bytes: IOR length 0 to 3, IOR 4 to 9, name length 10 to 13, name 14 to 17.
  // Cuts at 2, 6, 10 and 17 therefore end inside or right after a different field.
  const std::string full = Reply("IOR:ab", "name");
  // iorCopied is true once the IOR arrived whole: GetIOR delivers it before it reads the name,
  // even if the call then fails. A length of 2^32 - 1 is tried because adding the zero byte would
  // wrap it to 0 in 32 bits.
  struct Case {
    const char* what;
    std::string reply;
    bool iorCopied;
  } cases[] = {
      {"closed before any byte", "", false},
      {"closed inside the IOR length", full.substr(0, 2), false},
      {"closed inside the IOR", full.substr(0, 6), false},
      {"closed after the IOR", full.substr(0, 10), true},
      {"closed inside the name", full.substr(0, full.size() - 1), true},
      {"IOR length over the limit", BigEndian(GETIOR_MAX_IOR_LENGTH + 1), false},
      {"IOR length of 2^32 - 1", BigEndian(0xFFFFFFFFu), false},
      {"name length over the limit", Reply("IOR:ab", "").substr(0, 10) + BigEndian(GETIOR_MAX_NAME_LENGTH + 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPeer peer(3, {c.reply}, Then::Close);
    ASSERT_TRUE(peer.ok());
    Outcome out = Fetch(peer.port(), 64, 64);
    EXPECT_EQ(out.result, GETIOR_FAILED);
    EXPECT_EQ(out.ior[0] == 'I', c.iorCopied);
  }
}

TEST_F(GetIORTest, GivesUpOnAStalledPeer) {
  // One limit is 0.2 seconds and the other 60, so only the limit named in the case can end the
  // call in time.
  struct Case {
    const char* what;
    std::string reply;
    double waitSeconds, replySeconds;
  } cases[] = {
      {"silent peer, per-wait time-out", "", 0.2, 60},
      {"one byte then silence, per-wait time-out", std::string(1, '\0'), 0.2, 60},
      {"one byte then silence, reply deadline", std::string(1, '\0'), 60, 0.2},
      {"whole IOR then silence, reply deadline", Reply("IOR:ab", "").substr(0, 10), 60, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetGetIORWaitsForTesting(c.waitSeconds, c.replySeconds);
    ScriptedPeer peer(3, {c.reply}, Then::Stall);
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(Fetch(peer.port(), 64, 64).result, GETIOR_FAILED);
  }
}

TEST_F(GetIORTest, MapsConnectionFailuresToTheirResults) {
  // No ScriptedPeer does it in this test, so the socket library is initialized here and released
  // at the end.
  ASSERT_TRUE(CSISocket::initialize());
  // A bound port without a listener refuses connections.
  CSISocket::Handle bound = CSISocket::socket(CSISocket::FAMILY_IPV4);
  CSISocket::SocketAddress address;
  ASSERT_TRUE(CSISocket::gethostbyname(u"127.0.0.1", CSISocket::FAMILY_IPV4, address));
  ASSERT_EQ(CSISocket::bind(bound, address), 0);
  const int refusingPort = CSISocket::getlocalport(bound);

  char ior[16];
  uint32_t length = sizeof ior;
  EXPECT_EQ(GetIOR("127.0.0.1", refusingPort, nullptr, ior, &length, nullptr, nullptr), GETIOR_CONNECTION_REFUSED);
  EXPECT_EQ(GetIOR("", 1, nullptr, ior, &length, nullptr, nullptr), GETIOR_HOST_NOT_FOUND);
  // The port would refuse the connection, yet the result is GETIOR_FAILED: a missing buffer or
  // length takes precedence over the connection's outcome.
  EXPECT_EQ(GetIOR("127.0.0.1", refusingPort, nullptr, nullptr, &length, nullptr, nullptr), GETIOR_FAILED);
  EXPECT_EQ(GetIOR("127.0.0.1", refusingPort, nullptr, ior, nullptr, nullptr, nullptr), GETIOR_FAILED);
  CSISocket::close(bound);
  CSISocket::uninitialize();
}
