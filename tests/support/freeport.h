#ifndef ZEPTEST_FREEPORT_H
#define ZEPTEST_FREEPORT_H

// Loopback ports for tests: one for a listener, and one that refuses.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <dunlib/csisocket.h>

namespace ZepTest {

// A TCP port of 127.0.0.1 for a listener of the test or of a helper
// process: the system's pick for port 0, kept bound here (address reuse on,
// never listening) until the process ends, so that no other program of a
// parallel test run is handed it before the listener binds it. Listeners
// that reuse addresses (the library's, omniORB's) bind and serve it.
inline uint16_t FreeLoopbackPort() {
  using Dunlib400::CSISocket;
  const CSISocket::Handle socket = CSISocket::socket(CSISocket::FAMILY_IPV4);
  if (socket == CSISocket::INVALID_HANDLE) return 0;
  CSISocket::SocketAddress address;
  int32_t port = -1;
  if (CSISocket::gethostbyname(u"127.0.0.1", CSISocket::FAMILY_IPV4, address) &&
      CSISocket::bind(socket, address) == 0)
    port = CSISocket::getlocalport(socket);
  if (port <= 0) {
    CSISocket::close(socket);
    return 0;
  }
  static std::mutex lock;
  static std::vector<CSISocket::Handle> held;  // closed when the process ends
  const std::lock_guard<std::mutex> guard(lock);
  held.push_back(socket);
  return static_cast<uint16_t>(port);
}

// A TCP port of 127.0.0.1 that refuses every connection for as long as this
// object lives: a socket is bound to it and never listens, so no other
// program of a parallel test run can take it meanwhile.
class RefusingLoopbackPort {
 public:
  RefusingLoopbackPort() {
    using Dunlib400::CSISocket;
    socket_ = CSISocket::socket(CSISocket::FAMILY_IPV4);
    CSISocket::SocketAddress address;
    if (socket_ != CSISocket::INVALID_HANDLE &&
        CSISocket::gethostbyname(u"127.0.0.1", CSISocket::FAMILY_IPV4, address) &&
        CSISocket::bind(socket_, address) == 0) {
      const int32_t port = CSISocket::getlocalport(socket_);
      if (port > 0) port_ = static_cast<uint16_t>(port);
    }
  }
  ~RefusingLoopbackPort() {
    if (socket_ != Dunlib400::CSISocket::INVALID_HANDLE) Dunlib400::CSISocket::close(socket_);
  }
  RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
  RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  Dunlib400::CSISocket::Handle socket_ = Dunlib400::CSISocket::INVALID_HANDLE;
  uint16_t port_ = 0;
};

}  // namespace ZepTest

#endif
