#ifndef ZEPLIBHELPER_CLIENTADDRESS_H
#define ZEPLIBHELPER_CLIENTADDRESS_H

// GetClientIP: on the thread serving a request, the address and port the
// request came from ("127.0.0.1", "::1", a host address text). The library
// records the peer of each incoming request through an omniORB server
// interceptor installed when the library is loaded, so it holds for every
// ORB of the process; the record ends when the reply or exception is sent.
//
//   void Servant::op() {
//     SWCharString host; uint16_t port;
//     if (GetClientIP(orb, host, port)) ...
//   }
//
// False, with host and port unchanged, outside an upcall or for a
// transport without an address and port (such as a Unix socket). The ORB
// argument is not used; it is kept for the callers' sake.

#include <dunlib/swcharstring.h>
#include <omniORB4/CORBA.h>

#include <cstdint>

namespace Zeplibhelper400 {

bool GetClientIP(CORBA::ORB_ptr orb, Dunlib400::SWCharString& host, uint16_t& port);

}  // namespace Zeplibhelper400

#endif
