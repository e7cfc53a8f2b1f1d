// Host names, addresses and ports: resolver look-ups and address tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "csisocket_posix.h"

namespace Dunlib400 {

using detail::AddrInfoList;
using detail::Resolve;
using detail::SetSocketError;
using detail::SetSocketErrorFromErrno;

namespace {

// The UTF-8 form of a host or service text; false when empty or unusable.
bool ToNarrowName(const SWCharString& text, std::string& narrow) {
  // The C functions stop at the first zero character, so a text with one inside would be looked up
  // as a different, shorter name.
  return !text.isEmpty() && text.copyTo(narrow) && narrow.find('\0') == std::string::npos;
}

bool KnownFamily(int32_t family) {
  return family == CSISocket::FAMILY_UNSPEC || family == CSISocket::FAMILY_IPV4 ||
         family == CSISocket::FAMILY_IPV6;
}

// Records a getaddrinfo/getnameinfo code in the library's terms; returns it.
int32_t SetResolverError(int code) {
  // EAI_SYSTEM only says that the reason is in errno, so errno is recorded in its place, before
  // another call can change it.
  if (code == EAI_SYSTEM) return SetSocketErrorFromErrno();
  if (code == EAI_NODATA || code == EAI_ADDRFAMILY) code = EAI_NONAME;  // no address (of the family)
  return SetSocketError(code);
}

bool NumericHost(const sockaddr* address, socklen_t length, std::string& text) {
  char buffer[NI_MAXHOST] = {};
  // NI_NUMERICHOST formats the address without asking a name server. text is written only on
  // success.
  int code = ::getnameinfo(address, length, buffer, sizeof buffer, nullptr, 0, NI_NUMERICHOST);
  if (code != 0) {
    SetResolverError(code);
    return false;
  }
  text = buffer;
  return true;
}

bool IsLoopbackAddress(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
    return (ip >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    // An IPv4-mapped address keeps its IPv4 part in the last four bytes, so byte 12 is 127 for
    // ::ffff:127.0.0.1.
    return IN6_IS_ADDR_LOOPBACK(&ip) || (IN6_IS_ADDR_V4MAPPED(&ip) && ip.s6_addr[12] == 127);
  }
  return false;
}

bool AllLoopback(const SWCharString& host, int32_t family) {
  AddrInfoList list = Resolve(host, family, 0);
  if (!list) return false;
  for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next)
    if (!IsLoopbackAddress(entry->ai_addr)) return false;
  return true;
}

bool PortBoundElsewhere(int32_t family, int32_t port, const SWCharString& host) {
  // The test is a trial bind on a fresh socket. With an empty host it covers the wildcard address;
  // otherwise gethostbyname puts in the host's first address and keeps the port set here.
  CSISocket::SocketAddress address = CSISocket::SocketAddress::any(family, static_cast<uint16_t>(port));
  if (!host.isEmpty() && !CSISocket::gethostbyname(host, family, address)) return false;
  CSISocket::Handle probe = CSISocket::socket(family);
  if (probe == CSISocket::INVALID_HANDLE) return false;  // family not available here
  // Only EADDRINUSE counts as in use; a bind refused for lack of rights, for example, gives false.
  // The error is read before close, which could replace it.
  bool inUse = CSISocket::bind(probe, address) != 0 && CSISocket::getLastError() == EADDRINUSE;
  CSISocket::close(probe);
  return inUse;
}

}  // namespace

namespace detail {

AddrInfoList Resolve(const SWCharString& host, int32_t family, int32_t port, int flags) {
  std::string name;
  if (!ToNarrowName(host, name)) {
    SetSocketError(EAI_NONAME);
    return nullptr;
  }
  if (!KnownFamily(family)) {
    SetSocketError(EAI_FAMILY);
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = family;
  // Without a socket type getaddrinfo would list an address once for each type, and callers would
  // try it repeatedly.
  hints.ai_socktype = SOCK_STREAM;
  // The service is always a number in text form, so the flag spares a look-up in the services
  // database.
  hints.ai_flags = flags | AI_NUMERICSERV;
  std::string service = std::to_string(port < 0 ? 0 : port);
  addrinfo* list = nullptr;
  int code = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &list);
  if (code != 0) {
    SetResolverError(code);
    return nullptr;
  }
  // The returned pointer owns the whole list and frees it with freeaddrinfo, so entries and their
  // addresses must not be used after it is gone.
  return AddrInfoList(list);
}

}  // namespace detail

bool CSISocket::getipaddresses(const SWCharString& host, SIArray<SWCharString>& addresses, int32_t family) {
  addresses.clear();
  AddrInfoList list = Resolve(host, family, 0);
  if (!list) return false;
  for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next) {
    std::string text;
    SWCharString wide;
    if (!NumericHost(entry->ai_addr, entry->ai_addrlen, text) || !wide.copyFrom(text)) continue;
    // Resolver order is kept and repeats are dropped. An address that cannot be turned into text
    // is skipped and does not fail the call.
    if (std::find(addresses.begin(), addresses.end(), wide) == addresses.end()) addresses.push_back(wide);
  }
  if (addresses.empty()) SetSocketError(EAI_NONAME);
  return !addresses.empty();
}

bool CSISocket::getcanonicalname(const SWCharString& host, SWCharString& canonical) {
  bool numeric = isValidIPAddrString(host);
  // A numeric host is only parsed here and looked up in reverse below; for a name, the resolver is
  // asked to supply the canonical name with the first entry.
  AddrInfoList list = Resolve(host, FAMILY_UNSPEC, 0, numeric ? AI_NUMERICHOST : AI_CANONNAME);
  if (!list) return false;
  std::string name;
  if (numeric) {
    char buffer[NI_MAXHOST] = {};
    // NI_NAMEREQD makes an address without a name fail; otherwise getnameinfo would return the
    // numeric text as if it were the name.
    int code = ::getnameinfo(list->ai_addr, list->ai_addrlen, buffer, sizeof buffer, nullptr, 0, NI_NAMEREQD);
    if (code != 0) {
      SetResolverError(code);
      return false;
    }
    name = buffer;
  } else if (list->ai_canonname) {
    name = list->ai_canonname;
  }
  SWCharString wide;
  if (name.empty() || !wide.copyFrom(name)) {
    SetSocketError(EAI_NONAME);
    return false;
  }
  canonical = wide;
  return true;
}

bool CSISocket::gethostbyname(const SWCharString& host, int32_t family, SocketAddress& address) {
  AddrInfoList list = Resolve(host, family, 0);
  if (!list) return false;
  if (list->ai_addrlen > SocketAddress::CAPACITY) {
    SetSocketError(EAI_FAMILY);
    return false;
  }
  // The caller's port is saved because the address is rebuilt from a look-up made with port 0. An
  // address that came in with port 8080 leaves with the new host and still 8080. Only the first
  // resolved address is used.
  uint16_t port = address.port();
  address = SocketAddress();
  std::memcpy(address.data(), list->ai_addr, list->ai_addrlen);
  address.setSize(list->ai_addrlen);
  address.setPort(port);
  return true;
}

bool CSISocket::gethostname(SWCharString& name) {
  char buffer[256] = {};
  // A name that is cut short may come without a terminator, so the last byte of the zeroed buffer
  // is kept out of reach.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) {
    SetSocketErrorFromErrno();
    return false;
  }
  SWCharString wide;
  if (!wide.copyFrom(buffer)) {
    SetSocketError(EINVAL);
    return false;
  }
  name = wide;
  return true;
}

int32_t CSISocket::getportbyname(const SWCharString& service) {
  std::string name;
  if (!ToNarrowName(service, name)) return -1;
  servent entry{};
  servent* found = nullptr;
  char buffer[1024];
  if (::getservbyname_r(name.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) != 0 || !found) return -1;
  // The services database gives the port in network byte order inside an int, so it is narrowed to
  // 16 bits before the swap.
  return ntohs(static_cast<uint16_t>(found->s_port));
}

bool CSISocket::is_port_in_use(int32_t port, bool allFamilies, const SWCharString& host) {
  // Port 0 is refused because binding to it asks the kernel for a free port, which would say
  // nothing about use.
  if (port <= 0 || port > 65535) return false;
  if (PortBoundElsewhere(FAMILY_IPV4, port, host)) return true;
  return allFamilies && PortBoundElsewhere(FAMILY_IPV6, port, host);
}

bool CSISocket::isValidIPAddrString(const SWCharString& text) {
  return isValidIPv4AddrString(text) || isValidIPv6AddrString(text);
}

bool CSISocket::isValidIPv4AddrString(const SWCharString& text) {
  std::string narrow;
  in_addr ip{};
  return ToNarrowName(text, narrow) && ::inet_pton(AF_INET, narrow.c_str(), &ip) == 1;
}

bool CSISocket::isValidIPv6AddrString(const SWCharString& text) {
  std::string narrow;
  if (!ToNarrowName(text, narrow)) return false;
  std::string::size_type zone = narrow.find('%');
  if (zone != std::string::npos) {
    if (zone + 1 == narrow.size() || narrow.find('%', zone + 1) != std::string::npos) return false;
    // inet_pton does not accept a zone, so it is cut off first: fe80::1%eth0 is tested as fe80::1.
    // An empty zone or a second percent sign is refused above; whether the interface exists is not
    // checked.
    narrow.resize(zone);
  }
  in6_addr ip{};
  return ::inet_pton(AF_INET6, narrow.c_str(), &ip) == 1;
}

bool CSISocket::isLoopbackIPv4(const SWCharString& host) { return AllLoopback(host, FAMILY_IPV4); }

bool CSISocket::isLoopbackIPv6(const SWCharString& host) { return AllLoopback(host, FAMILY_IPV6); }

}  // namespace Dunlib400
