#ifndef ZEPTEST_FREEPORT_H
#define ZEPTEST_FREEPORT_H

// A TCP port of 127.0.0.1 that nothing listens on: the system picks one for a
// socket bound to port 0, which is then closed. Another program may take it
// in between, which on loopback in a test run practically never happens.

#include <cstdint>

#include <dunlib/csisocket.h>

namespace ZepTest {

inline uint16_t FreeLoopbackPort() {
  using Dunlib400::CSISocket;
  const CSISocket::Handle socket = CSISocket::socket(CSISocket::FAMILY_IPV4);
  if (socket == CSISocket::INVALID_HANDLE) return 0;
  CSISocket::SocketAddress address;
  int32_t port = -1;
  if (CSISocket::gethostbyname(u"127.0.0.1", CSISocket::FAMILY_IPV4, address) &&
      CSISocket::bind(socket, address) == 0)
    port = CSISocket::getlocalport(socket);
  CSISocket::close(socket);
  return port > 0 ? static_cast<uint16_t>(port) : 0;
}

}  // namespace ZepTest

#endif
