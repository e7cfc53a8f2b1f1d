#ifndef ZEPTEST_LOOPBACKLISTENER_H
#define ZEPTEST_LOOPBACKLISTENER_H

// A listening socket on a free port of 127.0.0.1 for the whole run of a fuzz
// target; each input is served on a connection it accepts. Any failure ends
// the process: the target cannot run without it.
//
//   static const ZepTest::LoopbackListener listener;
//   ... connect to listener.port() ...
//   CSISocket::Handle connection = listener.Accept(5);

#include <cstdlib>

#include <dunlib/csisocket.h>

namespace ZepTest {

class LoopbackListener {
 public:
  LoopbackListener() {
    using Dunlib400::CSISocket;
    if (!CSISocket::initialize()) std::abort();
    handle_ = CSISocket::socket(CSISocket::FAMILY_IPV4);
    CSISocket::SocketAddress address;
    if (handle_ == CSISocket::INVALID_HANDLE ||
        !CSISocket::gethostbyname(u"127.0.0.1", CSISocket::FAMILY_IPV4, address) ||
        CSISocket::bind(handle_, address) != 0 || CSISocket::listen(handle_, 4) != 0)
      std::abort();
    port_ = CSISocket::getlocalport(handle_);
  }

  int port() const { return port_; }

  // The next connection, waited for at most `seconds`.
  Dunlib400::CSISocket::Handle Accept(double seconds) const {
    using Dunlib400::CSISocket;
    if (CSISocket::isReadable(handle_, seconds) != 1) std::abort();
    const CSISocket::Handle connection = CSISocket::accept(handle_);
    if (connection == CSISocket::INVALID_HANDLE) std::abort();
    return connection;
  }

 private:
  Dunlib400::CSISocket::Handle handle_ = Dunlib400::CSISocket::INVALID_HANDLE;
  int port_ = 0;
};

}  // namespace ZepTest

#endif
