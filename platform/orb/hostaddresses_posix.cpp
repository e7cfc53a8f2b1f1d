/*
 * Walks the system's interface list and keeps, as text, the IPv6 addresses that pass its filters.
 * An address is tested by binding a short-lived socket to it, so the result describes the moment
 * of the call.
 */
#include "orb/hostaddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// A tentative or deprecated address is listed but cannot be bound, and one
// endpoint that cannot be bound fails the ORB's start.
bool Bindable(const sockaddr_in6& address) {
  const int probe = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  sockaddr_in6 any = address;
  // Port 0 lets the system choose a free port, so the probe does not fail merely because a port is
  // in use.
  any.sin6_port = 0;
  const bool bound = bind(probe, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
  close(probe);
  return bound;
}

}  // namespace

std::vector<std::string> OBHostIPv6Addresses() {
  std::vector<std::string> addresses;
  ifaddrs* interfaces = nullptr;
  // A failed query gives the same empty list as a host without usable addresses.
  if (getifaddrs(&interfaces) != 0) return addresses;
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
    // An interface entry may have no address, so the null test comes first.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET6 || !(i->ifa_flags & IFF_UP)) continue;
    const sockaddr_in6& socketAddress = *reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
    const in6_addr& address = socketAddress.sin6_addr;
    // Bindable comes last because it opens a socket.
    if (IN6_IS_ADDR_LINKLOCAL(&address) || IN6_IS_ADDR_V4MAPPED(&address) || !Bindable(socketAddress)) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, &address, text, sizeof text)) continue;
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  freeifaddrs(interfaces);
  return addresses;
}
