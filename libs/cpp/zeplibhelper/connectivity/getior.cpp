// GetIOR: the client side of the discovery exchange.

#include "zeplibhelper/getior.h"

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "zeplibhelper/textconversion.h"

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kDefaultHost = "localhost";
constexpr uint16_t kDefaultPort = 13000;
constexpr const char* kDefaultKind = "APSClassFactory";
// Counts repeats after the first try, so a request is sent at most nine times.
constexpr int kMaxRetries = 8;

// Atomic because SetGetIORWaitsForTesting may store new values while another thread is in an
// exchange. Each exchange loads them once, when it makes its reader.
std::atomic<double> g_waitSeconds{GETIOR_WAIT_SECONDS};
std::atomic<double> g_replySeconds{GETIOR_REPLY_SECONDS};

constexpr char16_t kTimeoutTrace[] =
    u"GetIORViaTCPIP: Timeout reading for IOR.  Server does not respond in time or is dead\n";

// The trace texts of one of the two texts of the reply.
struct TextTraces {
  const char16_t* rereadLength;
  const char16_t* lengthError;
  const char16_t* rereadText;
  const char16_t* textError;
  const char16_t* tooLong;
};

constexpr TextTraces kIorTraces = {
    u"GetIORViaTCPIP: Reread length of IOR string from server\n",
    u"GetIORViaTCPIP: Error in reading length of IOR: %1\n",
    u"GetIORViaTCPIP: Reread IOR string from server\n",
    u"GetIORViaTCPIP: Error in reading IOR: %1\n",
    u"GetIORViaTCPIP: Length of IOR from server is %1, more than the limit of %2\n",
};

constexpr TextTraces kNameTraces = {
    u"GetIORViaTCPIP: Reread length of name from server\n",
    u"GetIORViaTCPIP: Error in reading length of name: %1\n",
    u"GetIORViaTCPIP: Reread name from server\n",
    u"GetIORViaTCPIP: Error in reading name: %1\n",
    u"GetIORViaTCPIP: Length of name from server is %1, more than the limit of %2\n",
};

// These codes say the call could not finish just now, not that the connection is broken.
bool IsRetryable(int32_t code) {
  return code == CSISocket::ERR_WOULDBLOCK || code == CSISocket::ERR_INTERRUPTED ||
         code == CSISocket::ERR_INPROGRESS;
}

SWCharString LastErrorText() { return ToWideString(CSISocket::getLastErrorText().c_str()); }

int ConnectResult(int32_t code) {
  switch (code) {
    case CSISocket::ERR_TIMEDOUT: return GETIOR_CONNECT_TIMEDOUT;
    case CSISocket::ERR_CONNREFUSED: return GETIOR_CONNECTION_REFUSED;
    case CSISocket::ERR_HOST_NOT_FOUND:
    // A lookup that failed for the moment gives the caller the same result as an unknown host.
    case CSISocket::ERR_TRY_AGAIN: return GETIOR_HOST_NOT_FOUND;
    default: return GETIOR_FAILED;
  }
}

// The socket layer and the connection of one exchange, released at its end.
class SocketScope {
 public:
  SocketScope() : started_(CSISocket::initialize()) {}
  ~SocketScope() {
    // The socket must be closed while the socket layer is still up, and the layer is released only
    // if this object started it.
    if (socket_ != CSISocket::INVALID_HANDLE) CSISocket::close(socket_);
    if (started_) CSISocket::uninitialize();
  }
  // A copy would close the same handle and release the layer a second time.
  SocketScope(const SocketScope&) = delete;
  SocketScope& operator=(const SocketScope&) = delete;

  bool started() const { return started_; }
  // A reference, so that connectMulti can store the new handle where the destructor finds it.
  CSISocket::Handle& socket() { return socket_; }

 private:
  bool started_;
  CSISocket::Handle socket_ = CSISocket::INVALID_HANDLE;
};

// Reads the reply from a connected socket, every wait bounded by the
// per-wait time-out and by one deadline for the whole reply.
class ReplyReader {
 public:
  // The deadline starts at construction, after connecting and sending, and covers both texts of
  // the reply together.
  ReplyReader(CSISocket::Handle socket, double waitSeconds, double replySeconds)
      : socket_(socket),
        waitSeconds_(waitSeconds),
        deadline_(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(replySeconds))) {}

  // One text: its 4-byte big-endian length, then that many bytes; `text`
  // receives them and a zero byte. False after a trace on any failure.
  bool ReadText(uint32_t limit, const TextTraces& traces, std::vector<char>& text) {
    unsigned char prefix[4];
    if (!ReadExactly(prefix, sizeof prefix, traces.rereadLength, traces.lengthError)) return false;
    // The bytes 0, 0, 1, 44 give 256 + 44 = 300. Each byte is made unsigned 32-bit before the
    // shift, so a first byte of 128 or more does not overflow an int.
    const uint32_t length = (uint32_t{prefix[0]} << 24) | (uint32_t{prefix[1]} << 16) | (uint32_t{prefix[2]} << 8) |
                            uint32_t{prefix[3]};
    // Checked before allocating, so the server's number cannot ask for more memory than the limit
    // allows.
    if (length > limit) {
      STRACE(0, traces.tooLong, length, limit);
      return false;
    }
    try {
      // The extra byte is the closing zero. A length of 0 leaves just that byte, and ReadExactly
      // then returns at once without waiting.
      text.assign(size_t{length} + 1, '\0');
    } catch (const std::bad_alloc&) {
      return false;
    }
    return ReadExactly(text.data(), length, traces.rereadText, traces.textError);
  }

 private:
  // Receives exactly `size` bytes, resuming after a partial receive at the
  // offset reached; waits for data before each receive.
  bool ReadExactly(void* data, uint32_t size, const char16_t* rereadTrace, const char16_t* errorTrace) {
    auto* next = static_cast<char*>(data);
    uint32_t got = 0;
    // Counts for the whole piece and is not reset when bytes arrive.
    int retries = 0;
    while (got < size) {
      if (!WaitReadable(errorTrace)) return false;
      // Asks for no more than is still missing, so bytes of the next length or text stay in the
      // socket.
      int32_t n = CSISocket::recv(socket_, next + got, static_cast<int32_t>(size - got));
      if (n > 0) {
        got += static_cast<uint32_t>(n);
        continue;
      }
      // Only a negative result has an error code to look at. Zero means the server closed the
      // connection, which is final and is never retried.
      if (n < 0 && IsRetryable(CSISocket::getLastError()) && retries < kMaxRetries) {
        ++retries;
        STRACE(0, rereadTrace);
        continue;
      }
      STRACE(0, errorTrace, n == 0 ? SWCharString(u"connection closed by the server") : LastErrorText());
      return false;
    }
    return true;
  }

  // Waits for the shorter of the two limits: with 5 seconds per wait and 2 left to the deadline,
  // it waits 2. A server that sends a byte now and then therefore cannot stretch the reply past
  // the deadline.
  bool WaitReadable(const char16_t* errorTrace) {
    const double left = std::chrono::duration<double>(deadline_ - Clock::now()).count();
    const double wait = left < waitSeconds_ ? left : waitSeconds_;
    // With no time left the socket is not asked, and the result is handled as a time-out.
    const int32_t ready = wait > 0 ? CSISocket::isReadable(socket_, wait) : 0;
    if (ready == 1) return true;
    if (ready == 0) {
      STRACE(0, kTimeoutTrace);
    } else {
      STRACE(0, errorTrace, LastErrorText());
    }
    return false;
  }

  CSISocket::Handle socket_;
  double waitSeconds_;
  Clock::time_point deadline_;
};

// Sends the kind without its closing zero byte. The length must fit the signed 32-bit count that
// send takes.
bool SendKind(CSISocket::Handle socket, const char* kind) {
  const size_t length = std::strlen(kind);
  if (length > static_cast<size_t>(INT32_MAX)) return false;
  for (int retries = 0;; ++retries) {
    if (CSISocket::send(socket, kind, static_cast<int32_t>(length)) >= 0) return true;
    if (!IsRetryable(CSISocket::getLastError()) || retries >= kMaxRetries) break;
    STRACE(0, u"GetIORViaTCPIP: Resend request to server.\n");
  }
  STRACE(0, u"GetIORViaTCPIP: Error in sending request to server: %1\n", LastErrorText());
  return false;
}

// Copies the text with its zero byte when the capacity allows.
bool Deliver(const std::vector<char>& text, char* buffer, uint32_t& capacity) {
  const auto needed = static_cast<uint32_t>(text.size());
  if (capacity < needed) return false;
  std::memcpy(buffer, text.data(), needed);
  capacity = needed;
  return true;
}

// Connects, sends the kind, then reads the IOR and the name in that order. The scope closes the
// socket on each way out.
int Exchange(const char* host, uint16_t port, const char* kind, char* iorBuffer, uint32_t& iorLength,
             char* nameBuffer, uint32_t* nameLength) {
  SocketScope scope;
  if (!scope.started()) {
    STRACE(0, u"GetIORViaTCPIP: Cannot initialize CSISocket\n");
    return GETIOR_FAILED;
  }
  if (int32_t code = CSISocket::connectMulti(ToWideString(host), port, scope.socket()); code != 0)
    return ConnectResult(code);
  if (!SendKind(scope.socket(), kind)) return GETIOR_FAILED;

  ReplyReader reader(scope.socket(), g_waitSeconds.load(), g_replySeconds.load());
  std::vector<char> text;
  int result = GETIOR_OK;
  if (!reader.ReadText(GETIOR_MAX_IOR_LENGTH, kIorTraces, text)) return GETIOR_FAILED;
  // A buffer that is too small does not end the exchange: the name is still read and delivered if
  // it fits, and the result is remembered.
  if (!Deliver(text, iorBuffer, iorLength)) result = GETIOR_BUFFER_TOO_SMALL;
  // The name is read even when the caller wants none, and failing here fails the call although the
  // IOR may already be in its buffer.
  if (!reader.ReadText(GETIOR_MAX_NAME_LENGTH, kNameTraces, text)) return GETIOR_FAILED;
  if (nameBuffer && nameLength && !Deliver(text, nameBuffer, *nameLength)) result = GETIOR_BUFFER_TOO_SMALL;
  if (result != GETIOR_BUFFER_TOO_SMALL) CSISocket::shutdown(scope.socket(), CSISocket::SHUTDOWN_RECEIVE);
  return result;
}

}  // namespace

void SetGetIORWaitsForTesting(double waitSeconds, double replySeconds) {
  // Both values must be zero or less to bring back the defaults; otherwise both are stored as
  // given.
  const bool restore = waitSeconds <= 0 && replySeconds <= 0;
  g_waitSeconds.store(restore ? GETIOR_WAIT_SECONDS : waitSeconds);
  g_replySeconds.store(restore ? GETIOR_REPLY_SECONDS : replySeconds);
}

}  // namespace Zeplibhelper400

extern "C" int GetIOR(const char* host, int port, const char* kind, char* iorBuffer, uint32_t* iorLength,
                      char* nameBuffer, uint32_t* nameLength) {
  // The IOR buffer and its length are required, while both name arguments may be null.
  if (!iorBuffer || !iorLength) return GETIOR_FAILED;
  try {
    // A null host, a port of 0 and a null kind each take their default on their own, so
    // GetIOR(nullptr, 0, nullptr, ...) asks localhost on port 13000 for "APSClassFactory".
    return Zeplibhelper400::Exchange(host ? host : Zeplibhelper400::kDefaultHost,
                                     port ? static_cast<uint16_t>(port) : Zeplibhelper400::kDefaultPort,
                                     kind ? kind : Zeplibhelper400::kDefaultKind, iorBuffer, *iorLength, nameBuffer,
                                     nameLength);
  } catch (const std::bad_alloc&) {
    // Callers of a C function cannot be expected to handle a C++ exception, so running out of
    // memory becomes an ordinary failure result.
    return GETIOR_FAILED;
  }
}
