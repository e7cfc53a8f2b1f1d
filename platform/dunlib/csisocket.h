#ifndef DUNLIB_CSISOCKET_H
#define DUNLIB_CSISOCKET_H

// CSISocket: blocking TCP sockets over IPv4 and IPv6, host-name look-ups and
// host[:port] texts. All members are static and may be called from any thread.
//
// Error codes are POSIX errno values, or getaddrinfo's EAI_ codes (negative
// here) for failed look-ups. A call that fails records its code for the
// calling thread; getLastError() reads it back. The Windows socket errors the
// library's callers test map onto the named constants below:
//
//   WSAETIMEDOUT      10060  ERR_TIMEDOUT        ETIMEDOUT
//   WSAECONNREFUSED   10061  ERR_CONNREFUSED     ECONNREFUSED
//   WSAHOST_NOT_FOUND 11001  ERR_HOST_NOT_FOUND  EAI_NONAME (also for EAI_NODATA,
//                                                 EAI_ADDRFAMILY)
//   WSATRY_AGAIN      11002  ERR_TRY_AGAIN       EAI_AGAIN
//   WSAEINTR          10004  ERR_INTERRUPTED     EINTR
//   WSAEWOULDBLOCK    10035  ERR_WOULDBLOCK      EAGAIN (also the bare 11)
//   WSAEINPROGRESS    10036  ERR_INPROGRESS      EINPROGRESS
//
//   CSISocket::Handle s;
//   if (CSISocket::connectMulti(u"localhost", 13000, s) == 0) {
//     CSISocket::send(s, "kind", 4);
//     if (CSISocket::isReadable(s, 10) == 1) n = CSISocket::recv(s, buf, sizeof buf);
//     CSISocket::close(s);
//   }

#include <cstdint>

#include "dunlib/containers.h"
#include "dunlib/narrowstring.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class CSISocket {
 public:
  using Handle = int32_t;
  static constexpr Handle INVALID_HANDLE = -1;

  struct Endpoint {
    SWCharString host;
    int32_t port = 0;
  };
  // One target of ping: host (name or numeric) and port in, up flag out. A
  // server of several addresses lists the others in moreAddresses; when one
  // of them answers, host and port become that address.
  struct ServerToPing {
    SWCharString host;
    int32_t port = 0;
    bool up = false;
    SIArray<Endpoint> moreAddresses;
  };

  // Address families (the values of the socket layer; checked against it).
  static constexpr int32_t FAMILY_UNSPEC = 0;
  static constexpr int32_t FAMILY_IPV4 = 2;
  static constexpr int32_t FAMILY_IPV6 = 10;

  static constexpr int32_t ERR_NONE = 0;
  static constexpr int32_t ERR_INTERRUPTED = 4;
  static constexpr int32_t ERR_WOULDBLOCK = 11;
  static constexpr int32_t ERR_INVALID = 22;
  static constexpr int32_t ERR_INPROGRESS = 115;
  static constexpr int32_t ERR_TIMEDOUT = 110;
  static constexpr int32_t ERR_CONNREFUSED = 111;
  static constexpr int32_t ERR_HOST_NOT_FOUND = -2;
  static constexpr int32_t ERR_TRY_AGAIN = -3;

  // splitNamePortDetailed results.
  static constexpr int32_t SPLIT_OK = 0;
  static constexpr int32_t SPLIT_BAD_PORT = 1;
  static constexpr int32_t SPLIT_BAD_NAME = 2;

  // shutdown directions.
  static constexpr int32_t SHUTDOWN_RECEIVE = 0;
  static constexpr int32_t SHUTDOWN_SEND = 1;
  static constexpr int32_t SHUTDOWN_BOTH = 2;

  // Time allowed for one connection attempt to one address.
  static constexpr int32_t CONNECT_TIMEOUT_SECONDS = 20;

  // One network address of an object: host text, port and family.
  struct Address {
    SAnsiString host;
    int32_t port = 0;
    int32_t family = FAMILY_UNSPEC;
  };

  // A socket address of any family in 128 bytes of storage.
  class SocketAddress {
   public:
    static constexpr uint32_t CAPACITY = 128;
    SocketAddress() = default;  // zeroed, no family
    // The any-address of the family with the port.
    static SocketAddress any(int32_t family, uint16_t port = 0);

    int32_t family() const noexcept;
    uint16_t port() const noexcept;
    void setPort(uint16_t port) noexcept;
    // Numeric host text ("127.0.0.1", "::1"); empty without a family.
    SAnsiString host() const;

    void* data() noexcept { return storage_; }
    const void* data() const noexcept { return storage_; }
    uint32_t size() const noexcept { return size_; }
    void setSize(uint32_t size) noexcept { size_ = size <= CAPACITY ? size : CAPACITY; }

   private:
    alignas(8) unsigned char storage_[CAPACITY] = {};
    uint32_t size_ = 0;
  };

  // Counted start and stop of the socket layer; every initialize that
  // returned true is matched by one uninitialize.
  static bool initialize();
  static void uninitialize();

  static int32_t getLastError() noexcept;
  static SAnsiString getErrorText(int32_t code);
  static SAnsiString getLastErrorText() { return getErrorText(getLastError()); }

  // A stream socket of the family; INVALID_HANDLE on error.
  static Handle socket(int32_t family);
  // Binds with address reuse; an IPv6 socket is bound IPv6-only, so IPv4 and
  // IPv6 listeners can share a port. 0 or -1.
  static int32_t bind(Handle socket, const SocketAddress& address);
  static int32_t listen(Handle socket, int32_t backlog);
  // The next connection; its peer's address in *peer when given. INVALID_HANDLE on error.
  static Handle accept(Handle socket, SocketAddress* peer = nullptr);
  static int32_t close(Handle socket);
  static int32_t shutdown(Handle socket, int32_t direction);
  // The local port a socket is bound to; -1 on error.
  static int32_t getlocalport(Handle socket);

  // Resolves host (name or numeric, for the family) and connects a new
  // socket to the first address that accepts, within CONNECT_TIMEOUT_SECONDS
  // per address. 0 with the socket in `socket`, else the error of the last try.
  static int32_t connectMulti(const SWCharString& host, int32_t port, Handle& socket,
                              int32_t family = FAMILY_UNSPEC);
  // Connects an existing socket of the family to host:port; 0 or the error.
  static int32_t connectEx(Handle socket, const SWCharString& host, int32_t port, int32_t family);

  // Sends all bytes (never raises SIGPIPE): the length, or -1 on error.
  static int32_t send(Handle socket, const void* data, int32_t length);
  // One receive of at most length bytes: the count, 0 at peer close, -1 on error.
  static int32_t recv(Handle socket, void* buffer, int32_t length);
  // 1 when a receive (or accept) will not block, 0 when `seconds` passed
  // first, -1 on error. A peer close counts as readable.
  static int32_t isReadable(Handle socket, double seconds);

  // Look-ups. They return false on failure and record the error.
  // Numeric addresses of host for the family, in resolver order, no repeats.
  static bool getipaddresses(const SWCharString& host, SIArray<SWCharString>& addresses,
                             int32_t family = FAMILY_UNSPEC);
  // The canonical name of a host name, or the name of a numeric address.
  static bool getcanonicalname(const SWCharString& host, SWCharString& canonical);
  // The first address of host for the family, port kept from `address`.
  static bool gethostbyname(const SWCharString& host, int32_t family, SocketAddress& address);
  // This machine's host name.
  static bool gethostname(SWCharString& name);
  // The TCP port of a service name; -1 when unknown.
  static int32_t getportbyname(const SWCharString& service);
  // True when a listener already holds the port on host (empty: any
  // address), for IPv4 and, with allFamilies, IPv6.
  static bool is_port_in_use(int32_t port, bool allFamilies, const SWCharString& host = SWCharString());

  // The n-th (from 0) numeric address of this machine's host name, for the family.
  static bool getnthipstring(int32_t n, SWCharString& address, int32_t family = FAMILY_UNSPEC);
  // "host:port", or "[v6]:port" for an IPv6 literal (brackets not doubled).
  static SWCharString appendPort(const SWCharString& host, int32_t port);

  // Connects to every target at once, each to all of its addresses (those
  // its names resolve to, of host and of moreAddresses), and sets each
  // target's up flag when one of its connections is accepted before
  // `seconds` have passed. Every socket is closed before it returns, and it
  // returns by the deadline (name look-ups aside). Answers the count up.
  static int32_t ping(SIArray<ServerToPing>& targets, int32_t seconds);

  static bool isValidIPAddrString(const SWCharString& text);
  static bool isValidIPv4AddrString(const SWCharString& text);
  static bool isValidIPv6AddrString(const SWCharString& text);  // a zone ("%eth0") is allowed
  // True when host (numeric or a name) has addresses of the family and all are loopback.
  static bool isLoopbackIPv4(const SWCharString& host);
  static bool isLoopbackIPv6(const SWCharString& host);

  // Splits "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 literal is
  // a host. The port is -1 when none is given. SPLIT_BAD_PORT for a port that
  // is not 0 to 65535 in decimal digits, SPLIT_BAD_NAME for an empty host or
  // broken brackets; outputs are left unchanged on failure.
  static int32_t splitNamePortDetailed(const SWCharString& text, SWCharString& host, int32_t& port);
  static bool splitNamePort(const SWCharString& text, SWCharString& host, int32_t& port) {
    return splitNamePortDetailed(text, host, port) == SPLIT_OK;
  }

  // Whether two host[:port] texts name the same server; a missing port is
  // defaultPort. Equal ports and equal host names, or names with a common
  // address, match. When they do not and one name does not resolve, but one
  // is the other's short name ("srv" and "srv.example.com"), *possibleMatch
  // is set (it is never cleared here).
  static bool matchhosts(const SWCharString& first, const SWCharString& second, int32_t defaultPort,
                         bool* possibleMatch = nullptr);
};

}  // namespace Dunlib400

#endif
