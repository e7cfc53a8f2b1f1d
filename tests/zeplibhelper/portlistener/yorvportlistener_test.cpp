#include <dunlib/csisocket.h>
#include <dunlib/logcapture.h>
#include <gtest/gtest.h>
#include <testsupport/filelimit.h>
#include <testsupport/forkedchild.h>
#include <zeplibhelper/getior.h>
#include <zeplibhelper/yorvportlistener.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/freeport.h"
#include "support/hostilediscoveryclients.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kIor = "IOR:010000001600000049444c3a496d706c536572762f59";
const std::string kFactoryName = "zep.Factory";

std::string BigEndian(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

std::string Reply(const std::string& ior, const std::string& name) {
  return BigEndian(static_cast<uint32_t>(ior.size())) + ior + BigEndian(static_cast<uint32_t>(name.size())) + name;
}

SWCharString Wide(const std::string& text) {
  SWCharString wide;
  wide.copyFrom(text);
  return wide;
}

// A started listener on a free port; stopped by the factory's routine at the end.
class RunningListener {
 public:
  explicit RunningListener(const std::string& ior = kIor, const std::string& name = kFactoryName,
                           const std::u16string& interfaceName = u"127.0.0.1")
      : port_(ZepTest::FreeLoopbackPort()),
        listener_(new YORVPortListener(Wide(name), u"aps", Wide(ior), SWCharString(std::u16string_view(interfaceName)),
                                         CSISocket::FAMILY_IPV4, port_)) {
    if (port_ != 0 && listener_->setUp()) {
      listener_->start();
      started_ = true;
    }
  }
  ~RunningListener() { Stop(); }
  bool started() const { return started_; }
  uint16_t port() const { return port_; }
  YORVPortListener& listener() { return *listener_; }
  // Stops it; the time it took.
  Clock::duration Stop() {
    const Clock::time_point begin = Clock::now();
    if (started_) YORVPortListener::stopListener(listener_);
    started_ = false;
    return Clock::now() - begin;
  }

 private:
  uint16_t port_;
  JTCHandleT<YORVPortListener> listener_;
  bool started_ = false;
};

class RawClient {
 public:
  explicit RawClient(uint16_t port) { CSISocket::connectMulti(u"127.0.0.1", port, socket_, CSISocket::FAMILY_IPV4); }
  ~RawClient() { Close(); }
  bool connected() const { return socket_ != CSISocket::INVALID_HANDLE; }
  CSISocket::Handle socket() const { return socket_; }
  void Send(const std::string& bytes) { CSISocket::send(socket_, bytes.data(), static_cast<int32_t>(bytes.size())); }
  // Everything until the listener closes (closed = true), or what came within `seconds`.
  std::string ReadAll(double seconds, bool& closed) {
    std::string bytes;
    closed = false;
    char buffer[4096];
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(seconds));
    while (Clock::now() < deadline) {
      const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
      if (CSISocket::isReadable(socket_, left) != 1) break;
      const int32_t n = CSISocket::recv(socket_, buffer, sizeof buffer);
      if (n <= 0) {
        closed = true;
        break;
      }
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }
  void Close() {
    if (socket_ != CSISocket::INVALID_HANDLE) CSISocket::close(socket_);
    socket_ = CSISocket::INVALID_HANDLE;
  }

 private:
  CSISocket::Handle socket_ = CSISocket::INVALID_HANDLE;
};

size_t CountTraces(const SLogCapture& capture, std::u16string_view part) {
  size_t count = 0;
  for (const STraceRecord& trace : capture.Traces()) count += trace.text.view().find(part) != std::u16string_view::npos;
  return count;
}

// Waits, within `bound`, until at least `count` traces hold `part`.
bool AwaitTraces(const SLogCapture& capture, std::u16string_view part, size_t count,
                 std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const Clock::time_point deadline = Clock::now() + bound;
  while (CountTraces(capture, part) < count) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

}  // namespace

TEST(YORVPortListener, AnswersItsKindInAnyCaseWithTheExactReplyAndCloses) {
  RunningListener running;
  ASSERT_TRUE(running.started());
  EXPECT_TRUE(running.listener().isLoopback());
  struct Case {
    std::string request;
    bool answered;
  } cases[] = {
      {"aps", true}, {"APS", true}, {"aPs", true},
      {"apsclassfactory", true},  // only the first three bytes are read
      {"ap", false}, {"pjs", false}, {"ap\xc3\xa9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    RawClient client(running.port());
    ASSERT_TRUE(client.connected());
    client.Send(c.request);
    bool closed = false;
    EXPECT_EQ(client.ReadAll(10, closed), c.answered ? Reply(kIor, kFactoryName) : "");
    EXPECT_TRUE(closed);
  }
}

TEST(YORVPortListener, AnEmptyFactoryNameIsSentAsLengthZero) {
  RunningListener running(kIor, "");
  ASSERT_TRUE(running.started());
  RawClient client(running.port());
  client.Send("aps");
  bool closed = false;
  EXPECT_EQ(client.ReadAll(10, closed), BigEndian(static_cast<uint32_t>(kIor.size())) + kIor + BigEndian(0));
  EXPECT_TRUE(closed);

  char ior[256], name[8];
  uint32_t iorLength = sizeof ior, nameLength = sizeof name;
  ASSERT_EQ(GetIOR("127.0.0.1", running.port(), "aps", ior, &iorLength, name, &nameLength), GETIOR_OK);
  EXPECT_EQ(std::string(ior), kIor);
  EXPECT_EQ(nameLength, 1u);
}

// Idle clients hold connection threads, not the listener: GetIOR is answered
// meanwhile, and each idle client is closed unanswered after the request wait.
TEST(YORVPortListener, ServesGetIORWhileIdleClientsWaitAndClosesThemAfterTheRequestWait) {
  RunningListener running;
  ASSERT_TRUE(running.started());
  const Clock::time_point begin = Clock::now();
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<RawClient>(running.port()));

  char ior[256], name[64];
  uint32_t iorLength = sizeof ior, nameLength = sizeof name;
  ASSERT_EQ(GetIOR("127.0.0.1", running.port(), "APS", ior, &iorLength, name, &nameLength), GETIOR_OK);
  EXPECT_LT(Seconds(Clock::now() - begin), 2.0);
  EXPECT_EQ(std::string(name), kFactoryName);

  for (auto& client : idle) {
    bool closed = false;
    EXPECT_EQ(client->ReadAll(10, closed), "");
    EXPECT_TRUE(closed);
  }
  const double waited = Seconds(Clock::now() - begin);
  EXPECT_GE(waited, YORVPortListener::REQUEST_WAIT_SECONDS - 0.5);
  EXPECT_LT(waited, YORVPortListener::REQUEST_WAIT_SECONDS + 2.0);
}

// With every slot taken, a new connection takes the slot of one answered and
// awaiting its close, else of the oldest still waiting for its request.
TEST(YORVPortListener, TheConnectionFurthestFromUsefulGivesWayWhenEverySlotIsTaken) {
  RunningListener running;
  ASSERT_TRUE(running.started());
  RawClient answered(running.port());  // reads its reply and does not close
  answered.Send("aps");
  bool closed = false;
  ASSERT_EQ(answered.ReadAll(10, closed), Reply(kIor, kFactoryName));
  std::vector<std::unique_ptr<RawClient>> idle;
  for (uint32_t i = 1; i < YORVPortListener::MAX_CONNECTIONS; ++i)
    idle.push_back(std::make_unique<RawClient>(running.port()));

  const auto answeredAtOnce = [&running] {
    const Clock::time_point begin = Clock::now();
    RawClient next(running.port());
    next.Send("aps");
    bool closed = false;
    EXPECT_EQ(next.ReadAll(10, closed), Reply(kIor, kFactoryName));
    EXPECT_LT(Seconds(Clock::now() - begin), 1.0);
  };  // `next` closes, as a client does, and its slot comes free
  const auto stillHeld = [&idle](size_t from) {
    for (size_t i = from; i < idle.size(); ++i) EXPECT_EQ(CSISocket::isReadable(idle[i]->socket(), 0), 0) << i;
  };
  // Those that give way are shut down before the new connection is served.
  answeredAtOnce();
  stillHeld(0);
  idle.push_back(std::make_unique<RawClient>(running.port()));  // all 16 slots idle again
  answeredAtOnce();
  EXPECT_EQ(idle[0]->ReadAll(10, closed), "");
  EXPECT_TRUE(closed);
  stillHeld(1);
  EXPECT_LT(Seconds(running.Stop()), 1.5);
}

// A legitimate client is answered within a second while 20 hostile
// connections of one kind press on the 16 slots, and a stop ends the
// listener promptly while they hold on.
TEST(YORVPortListener, AnswersAtOnceAndStopsPromptlyWhileHostileClientsHoldOn) {
  using Hostile = ZepTest::HostileDiscoveryClients;
  const struct {
    const char* name;
    Hostile::Kind kind;
  } cases[] = {{"idle", Hostile::Kind::Idle},
               {"trickling", Hostile::Kind::Trickling},
               {"trickling after the reply", Hostile::Kind::TricklingAfterReply}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningListener running;
    ASSERT_TRUE(running.started());
    Hostile hostile(running.port(), c.kind, 20);
    ASSERT_TRUE(hostile.AwaitConnected());
    // Calls spread over 2.5 s: the tricklers' bytes and the close waits come meanwhile.
    const Clock::time_point begin = Clock::now();
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_until(begin + i * std::chrono::milliseconds(250));
      char ior[256], name[64];
      uint32_t iorLength = sizeof ior, nameLength = sizeof name;
      const Clock::time_point asked = Clock::now();
      EXPECT_EQ(GetIOR("127.0.0.1", running.port(), "aps", ior, &iorLength, name, &nameLength), GETIOR_OK) << i;
      EXPECT_LT(Seconds(Clock::now() - asked), 1.0) << i;
    }
    // The listener closed some of them, and they came again (after the reply it takes them two bytes to see it).
    if (c.kind != Hostile::Kind::TricklingAfterReply) {
      EXPECT_GT(hostile.connects(), 20u);
    }
    EXPECT_LT(Seconds(running.Stop()), 1.5);
  }
}

TEST(YORVPortListener, SurvivesAClientThatClosesInTheMiddleOfTheReply) {
  SLogCapture capture;
  const std::string bigIor = "IOR:" + std::string(8 << 20, '0');
  RunningListener running(bigIor);
  ASSERT_TRUE(running.started());
  {
    RawClient leaving(running.port());  // asks and goes before the reply
    leaving.Send("aps");
  }
  EXPECT_TRUE(AwaitTraces(capture, u"YORVPortListener::HandleRequest: Error in send", 1));
  EXPECT_TRUE(AwaitTraces(capture, u"YORVPortListener::run: handling request failed", 1));

  RawClient next(running.port());
  next.Send("aps");
  bool closed = false;
  const std::string reply = next.ReadAll(20, closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(reply.size(), 8 + bigIor.size() + kFactoryName.size());
}

TEST(YORVPortListener, StopEndsTheThreadWhateverItsInterface) {
  struct Case {
    std::u16string interfaceName;
    bool anyAddress;  // it does not resolve: every address is listened on
  } cases[] = {{u"127.0.0.1", false}, {u"", false}, {u"localhost.invalid", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anyAddress ? "unresolved interface" : "resolved interface");
    SLogCapture capture;
    RunningListener running(kIor, kFactoryName, c.interfaceName);
    ASSERT_TRUE(running.started());
    EXPECT_EQ(CountTraces(capture, u"...listening INADDR_ANY"), c.anyAddress ? 1u : 0u);
    char ior[256];
    uint32_t iorLength = sizeof ior;
    EXPECT_EQ(GetIOR("127.0.0.1", running.port(), "aps", ior, &iorLength, nullptr, nullptr), GETIOR_OK);
    EXPECT_LT(Seconds(running.Stop()), 3.0);
    EXPECT_EQ(CountTraces(capture, u"We are stopped with a fake connection request"), 1u);
    EXPECT_EQ(CountTraces(capture, u"<--- YORVPortListener::run()"), 1u);
    EXPECT_TRUE(capture.Assertions().empty());
  }
}

TEST(YORVPortListener, SetUpFailsOnAPortThatIsTaken) {
  RunningListener first;
  ASSERT_TRUE(first.started());
  SLogCapture capture;
  JTCHandleT<YORVPortListener> second(
      new YORVPortListener(u"f", u"aps", u"IOR:", u"127.0.0.1", CSISocket::FAMILY_IPV4, first.port()));
  EXPECT_FALSE(second->setUp());
  EXPECT_EQ(CountTraces(capture, u"YORVPortListener::run: CSISocket::bind() failed: "), 1u);
}

// Descriptors run out in a forked child, so accept fails while a connection
// waits: the listener pauses longer and longer, writes one event record for
// the run of failures, and serves the connection once descriptors are back.
TEST(YORVPortListener, BacksOffAndLogsOnceWhileAcceptFails) {
  ZepTest::ForkedChild child([] {
    SLogCapture capture;
    RunningListener running;
    // Also a first call through the base type, while descriptors remain:
    // UBSan's type check needs a pipe the first time it meets the object.
    const TerminatingThread& thread = running.listener();
    if (!running.started() || thread.isStopped()) return 10;
    // Made before the limit, connected after it: connecting needs no new descriptor.
    CSISocket::Handle socket = CSISocket::socket(CSISocket::FAMILY_IPV4);
    const unsigned saved = ZepTest::OpenFileLimit();
    if (!ZepTest::SetOpenFileLimit(ZepTest::LowestFreeDescriptor())) return 11;
    const bool connected = CSISocket::connectEx(socket, u"127.0.0.1", running.port(), CSISocket::FAMILY_IPV4) == 0;
    const Clock::time_point begin = Clock::now();
    const bool failing = AwaitTraces(capture, u"YORVPortListener::run: Error in accept: ", 3);
    std::this_thread::sleep_until(begin + std::chrono::milliseconds(1500));  // the window failures are counted in
    const size_t failures = CountTraces(capture, u"YORVPortListener::run: Error in accept: ");
    ZepTest::SetOpenFileLimit(saved);
    CSISocket::send(socket, "aps", 3);
    char reply[4];
    const bool answered = CSISocket::isReadable(socket, 10) == 1 && CSISocket::recv(socket, reply, 4) == 4;
    CSISocket::close(socket);
    size_t records = 0;
    for (const SEventRecord& event : capture.Events())
      records += event.category == YORVPortListener::EVENT_CATEGORY && event.messageId == YORVPortListener::EVENT_MESSAGE;
    std::cerr << "connected " << connected << " failing " << failing << " failures " << failures << " answered "
              << answered << " records " << records << std::endl;
    return connected && failing && failures >= 3 && failures <= 12 && answered && records == 1 ? 0 : 1;
  });
  const ZepTest::ProcessEnd end = child.Wait();
  ASSERT_TRUE(end.exitCode.has_value());
  EXPECT_EQ(*end.exitCode, 0);
}
