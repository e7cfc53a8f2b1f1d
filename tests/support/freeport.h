#ifndef ZEPTEST_FREEPORT_H
#define ZEPTEST_FREEPORT_H

// Loopback ports for tests: one for a listener, and one that refuses.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <dunlib/csisocket.h>

namespace ZepTest {

// A socket bound to 127.0.0.1:port (0: the system's pick) that never
// listens; INVALID_HANDLE when the port cannot be had.
inline Dunlib400::CSISocket::Handle BindLoopbackPort(uint16_t port = 0) {
  using Dunlib400::CSISocket;
  CSISocket::SocketAddress address;
  if (!CSISocket::gethostbyname(u"127.0.0.1", CSISocket::FAMILY_IPV4, address)) return CSISocket::INVALID_HANDLE;
  address.setPort(port);
  const CSISocket::Handle socket = CSISocket::socket(CSISocket::FAMILY_IPV4);
  if (socket == CSISocket::INVALID_HANDLE || CSISocket::bind(socket, address) == 0) return socket;
  CSISocket::close(socket);
  return CSISocket::INVALID_HANDLE;
}

// The port a bound socket holds; 0 for none.
inline uint16_t BoundPort(Dunlib400::CSISocket::Handle socket) {
  if (socket == Dunlib400::CSISocket::INVALID_HANDLE) return 0;
  const int32_t port = Dunlib400::CSISocket::getlocalport(socket);
  return port > 0 ? static_cast<uint16_t>(port) : 0;
}

// A TCP port of 127.0.0.1 for a listener of the test or of a helper
// process: the system's pick for port 0, kept bound here (address reuse on,
// never listening) until the process ends, so that no other program of a
// parallel test run is handed it before the listener binds it. Listeners
// that reuse addresses (the library's, omniORB's) bind and serve it.
inline uint16_t FreeLoopbackPort() {
  const Dunlib400::CSISocket::Handle socket = BindLoopbackPort();
  const uint16_t port = BoundPort(socket);
  if (port == 0) {
    if (socket != Dunlib400::CSISocket::INVALID_HANDLE) Dunlib400::CSISocket::close(socket);
    return 0;
  }
  static std::mutex lock;
  static std::vector<Dunlib400::CSISocket::Handle> held;  // closed when the process ends
  const std::lock_guard<std::mutex> guard(lock);
  held.push_back(socket);
  return port;
}

// A TCP port of 127.0.0.1 that refuses every connection for as long as this
// object lives: a socket is bound to it and never listens, so no other
// program of a parallel test run can take it meanwhile.
class RefusingLoopbackPort {
 public:
  RefusingLoopbackPort() : socket_(BindLoopbackPort()), port_(BoundPort(socket_)) {}
  ~RefusingLoopbackPort() {
    if (socket_ != Dunlib400::CSISocket::INVALID_HANDLE) Dunlib400::CSISocket::close(socket_);
  }
  RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
  RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  Dunlib400::CSISocket::Handle socket_;
  uint16_t port_;
};

}  // namespace ZepTest

#endif
