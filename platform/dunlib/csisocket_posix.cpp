// Socket handles, connections and data transfer over POSIX sockets.

#include "csisocket_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace Dunlib400 {

// The class constants go to the system calls, and their error codes come back, without
// translation. A platform where the values differ has to fail the build here.
static_assert(CSISocket::FAMILY_UNSPEC == AF_UNSPEC && CSISocket::FAMILY_IPV4 == AF_INET &&
              CSISocket::FAMILY_IPV6 == AF_INET6);
static_assert(CSISocket::ERR_INTERRUPTED == EINTR && CSISocket::ERR_WOULDBLOCK == EAGAIN &&
              CSISocket::ERR_INVALID == EINVAL && CSISocket::ERR_INPROGRESS == EINPROGRESS &&
              CSISocket::ERR_TIMEDOUT == ETIMEDOUT && CSISocket::ERR_CONNREFUSED == ECONNREFUSED);
static_assert(CSISocket::ERR_HOST_NOT_FOUND == EAI_NONAME && CSISocket::ERR_TRY_AGAIN == EAI_AGAIN);
static_assert(CSISocket::SHUTDOWN_RECEIVE == SHUT_RD && CSISocket::SHUTDOWN_SEND == SHUT_WR &&
              CSISocket::SHUTDOWN_BOTH == SHUT_RDWR);
// accept and getlocalport pass CAPACITY as the buffer length, so the buffer must hold an address
// of whatever family the kernel returns.
static_assert(sizeof(sockaddr_storage) <= CSISocket::SocketAddress::CAPACITY);

namespace detail {
namespace {
// One value per thread, so a failure on one thread does not hide another's. A successful send or
// recv does not reset it, so read it only after a call has reported failure.
thread_local int32_t t_lastError = 0;
}

int32_t SetSocketError(int32_t code) noexcept { return t_lastError = code; }
int32_t SetSocketErrorFromErrno() noexcept { return SetSocketError(errno); }

int RemainingMs(Clock::time_point deadline) {
  // The cast drops fractions: with 0.9 ms left the result is 0 and poll returns at once. A
  // deadline from DeadlineAfter is at most 86,400,000 ms away, which fits an int.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

Clock::time_point DeadlineAfter(double seconds) {
  if (!(seconds > 0)) return Clock::now();  // also NaN
  constexpr double kMaxSeconds = 24.0 * 3600.0;
  // The cap is applied while the value is still a double, so a huge or infinite time-out cannot
  // overflow the clock's integer duration.
  auto span = std::chrono::duration<double>(std::fmin(seconds, kMaxSeconds));
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(span);
}

bool SetNonBlocking(int fd, bool on) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  // Only O_NONBLOCK changes; the descriptor's other status flags are read first and written back.
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, flags) == 0;
}

}  // namespace detail

using detail::SetSocketError;
using detail::SetSocketErrorFromErrno;
using detail::Clock;
using detail::DeadlineAfter;
using detail::RemainingMs;
using detail::SetNonBlocking;

namespace {

std::atomic<int32_t> g_initCount{0};

// poll one descriptor for events until deadline: >0 ready, 0 time-out, -1 error.
int PollUntil(int fd, short events, Clock::time_point deadline, short& revents) {
  for (;;) {
    pollfd entry{fd, events, 0};
    // The remaining time is worked out anew on each pass, so repeated signals cannot stretch the
    // wait beyond the deadline.
    int n = ::poll(&entry, 1, RemainingMs(deadline));
    if (n >= 0) {
      revents = entry.revents;
      return n;
    }
    if (errno != EINTR) return -1;
  }
}

// Connects fd to one address within the connect time-out; 0 or the error.
int32_t ConnectWithin(int fd, const sockaddr* address, socklen_t length) {
  // In non-blocking mode connect returns at once with EINPROGRESS, which lets poll bound the wait
  // instead of the kernel's own, much longer time-out.
  if (!SetNonBlocking(fd, true)) return SetSocketErrorFromErrno();
  int32_t code = 0;
  if (::connect(fd, address, length) != 0) {
    code = errno;
    // After EINTR the connection attempt goes on in the background, so it is waited for like
    // EINPROGRESS; a second connect would report that one is already under way.
    if (code == EINPROGRESS || code == EINTR) {
      short revents = 0;
      auto deadline = DeadlineAfter(CSISocket::CONNECT_TIMEOUT_SECONDS);
      int ready = PollUntil(fd, POLLOUT, deadline, revents);
      if (ready < 0) {
        code = errno;
      } else if (ready == 0) {
        code = ETIMEDOUT;
      } else {
        // A writable socket only shows that the attempt has ended. SO_ERROR holds the outcome: 0
        // when connected, otherwise a code such as ECONNREFUSED.
        int soError = 0;
        socklen_t size = sizeof soError;
        code = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size) == 0 ? soError : errno;
      }
    }
  }
  // The socket goes back to blocking mode, which send and recv count on to wait for space or data.
  // An earlier connect error takes precedence over a failure here.
  if (!SetNonBlocking(fd, false) && code == 0) code = errno;
  return SetSocketError(code);
}

bool ValidPort(int32_t port) { return port >= 0 && port <= 65535; }

}  // namespace

CSISocket::SocketAddress CSISocket::SocketAddress::any(int32_t family, uint16_t port) {
  SocketAddress result;
  if (family == FAMILY_IPV4) {
    auto* in = static_cast<sockaddr_in*>(result.data());
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_ANY);
    result.setSize(sizeof(sockaddr_in));
  } else if (family == FAMILY_IPV6) {
    auto* in6 = static_cast<sockaddr_in6*>(result.data());
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_any;
    result.setSize(sizeof(sockaddr_in6));
  }
  // setPort picks the port field by family, so it has to run after the family has been stored
  // above.
  result.setPort(port);
  return result;
}

int32_t CSISocket::SocketAddress::family() const noexcept {
  return static_cast<const sockaddr*>(data())->sa_family;
}

uint16_t CSISocket::SocketAddress::port() const noexcept {
  // The port is held in network byte order and converted on each read and write. Families other
  // than IPv4 and IPv6 read as port 0, and setPort ignores them.
  switch (family()) {
    case AF_INET: return ntohs(static_cast<const sockaddr_in*>(data())->sin_port);
    case AF_INET6: return ntohs(static_cast<const sockaddr_in6*>(data())->sin6_port);
    default: return 0;
  }
}

void CSISocket::SocketAddress::setPort(uint16_t port) noexcept {
  switch (family()) {
    case AF_INET: static_cast<sockaddr_in*>(data())->sin_port = htons(port); break;
    case AF_INET6: static_cast<sockaddr_in6*>(data())->sin6_port = htons(port); break;
    default: break;
  }
}

SAnsiString CSISocket::SocketAddress::host() const {
  // INET6_ADDRSTRLEN is the longer of the two text forms, so one buffer serves both families. For
  // another family the result is an empty string.
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw = nullptr;
  switch (family()) {
    case AF_INET: raw = &static_cast<const sockaddr_in*>(data())->sin_addr; break;
    case AF_INET6: raw = &static_cast<const sockaddr_in6*>(data())->sin6_addr; break;
    default: return SAnsiString();
  }
  return ::inet_ntop(family(), raw, text, sizeof text) ? SAnsiString(text) : SAnsiString();
}

bool CSISocket::initialize() {
  g_initCount.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

void CSISocket::uninitialize() {
  int32_t count = g_initCount.load(std::memory_order_acquire);
  // A failed exchange reloads count, so the loop tests the fresh value against 0 again. Surplus
  // calls therefore leave the counter at 0 and never take it negative.
  while (count > 0 && !g_initCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
  }
}

int32_t CSISocket::getLastError() noexcept { return detail::t_lastError; }

SAnsiString CSISocket::getErrorText(int32_t code) {
  // The sign tells the two code sets apart: resolver codes are negative on this platform, errno
  // values are not.
  if (code < 0) return SAnsiString(::gai_strerror(code));
  char buffer[256] = {};
  // GNU strerror_r may return a static text instead of filling the buffer.
  return SAnsiString(::strerror_r(code, buffer, sizeof buffer));
}

CSISocket::Handle CSISocket::socket(int32_t family) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) SetSocketErrorFromErrno();
  return fd < 0 ? INVALID_HANDLE : fd;
}

int32_t CSISocket::bind(Handle socket, const SocketAddress& address) {
  int on = 1;
  // Both options must be set before bind to take effect. SO_REUSEADDR allows a port whose old
  // connections are still in TIME_WAIT; IPV6_V6ONLY keeps an IPv6 socket from claiming the IPv4
  // port too, so each family can be bound and probed by itself.
  if (::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      (address.family() == AF_INET6 && ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) ||
      ::bind(socket, static_cast<const sockaddr*>(address.data()), address.size()) != 0) {
    SetSocketErrorFromErrno();
    return -1;
  }
  return 0;
}

int32_t CSISocket::listen(Handle socket, int32_t backlog) {
  if (::listen(socket, backlog) == 0) return 0;
  SetSocketErrorFromErrno();
  return -1;
}

CSISocket::Handle CSISocket::accept(Handle socket, SocketAddress* peer) {
  SocketAddress scratch;
  SocketAddress& into = peer ? *peer : scratch;
  for (;;) {
    // accept4 overwrites size with the peer address's length, so it is set to the full capacity
    // before each try.
    socklen_t size = SocketAddress::CAPACITY;
    int fd = ::accept4(socket, static_cast<sockaddr*>(into.data()), &size, SOCK_CLOEXEC);
    if (fd >= 0) {
      into.setSize(size);
      return fd;
    }
    if (errno != EINTR) break;
  }
  SetSocketErrorFromErrno();
  return INVALID_HANDLE;
}

int32_t CSISocket::close(Handle socket) {
  if (::close(socket) == 0) return 0;
  // An interrupted close is not repeated: Linux has already released the descriptor, and its
  // number may by then belong to another thread's file.
  SetSocketErrorFromErrno();
  return -1;
}

int32_t CSISocket::shutdown(Handle socket, int32_t direction) {
  if (::shutdown(socket, direction) == 0) return 0;
  SetSocketErrorFromErrno();
  return -1;
}

int32_t CSISocket::getlocalport(Handle socket) {
  SocketAddress local;
  socklen_t size = SocketAddress::CAPACITY;
  if (::getsockname(socket, static_cast<sockaddr*>(local.data()), &size) != 0) {
    SetSocketErrorFromErrno();
    return -1;
  }
  local.setSize(size);
  // For a socket bound to port 0 this is the port the kernel picked.
  return local.port();
}

int32_t CSISocket::connectMulti(const SWCharString& host, int32_t port, Handle& socket, int32_t family) {
  if (!ValidPort(port)) return SetSocketError(EINVAL);
  detail::AddrInfoList list = detail::Resolve(host, family, port);
  if (!list) return getLastError();
  int32_t code = EINVAL;
  // Each address gets a socket of its own, in resolver order, until one connects. The time-out
  // applies per address, so three silent addresses take three times CONNECT_TIMEOUT_SECONDS. The
  // caller's socket is written only on success, and the caller then owns it.
  for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next) {
    int fd = ::socket(entry->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      code = SetSocketErrorFromErrno();
      continue;
    }
    code = ConnectWithin(fd, entry->ai_addr, entry->ai_addrlen);
    if (code == 0) {
      socket = fd;
      return 0;
    }
    ::close(fd);
  }
  // This puts back the last attempt's error as the result; failure is reported as that code, not
  // as -1.
  return SetSocketError(code);
}

int32_t CSISocket::connectEx(Handle socket, const SWCharString& host, int32_t port, int32_t family) {
  if (!ValidPort(port)) return SetSocketError(EINVAL);
  detail::AddrInfoList list = detail::Resolve(host, family, port);
  if (!list) return getLastError();
  int32_t code = EINVAL;
  for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next) {
    // The attempts share the caller's socket, which stays open and the caller's to close even when
    // all of them fail.
    code = ConnectWithin(socket, entry->ai_addr, entry->ai_addrlen);
    if (code == 0) break;
  }
  return SetSocketError(code);
}

int32_t CSISocket::send(Handle socket, const void* data, int32_t length) {
  if (length < 0 || (length > 0 && !data)) {
    SetSocketError(EINVAL);
    return -1;
  }
  const char* next = static_cast<const char*>(data);
  int32_t left = length;
  while (left > 0) {
    // The kernel may take only part: of 10000 bytes with 4096 accepted, next moves on by 4096 and
    // 5904 are left. MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal that
    // would end the process.
    ssize_t n = ::send(socket, next, static_cast<size_t>(left), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetSocketErrorFromErrno();
      return -1;
    }
    next += n;
    left -= static_cast<int32_t>(n);
  }
  return length;
}

int32_t CSISocket::recv(Handle socket, void* buffer, int32_t length) {
  if (length < 0 || (length > 0 && !buffer)) {
    SetSocketError(EINVAL);
    return -1;
  }
  for (;;) {
    ssize_t n = ::recv(socket, buffer, static_cast<size_t>(length), 0);
    // One receive may bring fewer bytes than asked for, so callers needing a fixed amount must
    // loop. For a nonzero length, 0 means the peer has closed its side.
    if (n >= 0) return static_cast<int32_t>(n);
    if (errno != EINTR) break;
  }
  SetSocketErrorFromErrno();
  return -1;
}

int32_t CSISocket::isReadable(Handle socket, double seconds) {
  // poll skips negative descriptors, so without this test an invalid handle would look like a
  // time-out.
  if (socket < 0) {
    SetSocketError(EBADF);
    return -1;
  }
  short revents = 0;
  int ready = PollUntil(socket, POLLIN, DeadlineAfter(seconds), revents);
  if (ready < 0) {
    SetSocketErrorFromErrno();
    return -1;
  }
  if (ready == 0) return 0;
  // poll counts a descriptor that is not open as ready and flags it POLLNVAL, so it has to be
  // sorted out before readiness is reported.
  if (revents & POLLNVAL) {
    SetSocketError(EBADF);
    return -1;
  }
  return 1;  // data, a pending connection, peer close or an error the next receive reports
}

}  // namespace Dunlib400
