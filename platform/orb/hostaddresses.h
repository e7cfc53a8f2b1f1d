#ifndef ORB_HOSTADDRESSES_H
#define ORB_HOSTADDRESSES_H

// The IPv6 addresses of this host's interfaces that are up and that a
// socket can be bound to now, as numeric texts in the system's order, each
// once: the addresses an IPv6-only acceptor listens on (omnioptions.h).
// Link-local and IPv4-mapped addresses are left out; omniORB publishes no
// link-local address.

#include <string>
#include <vector>

std::vector<std::string> OBHostIPv6Addresses();

#endif
