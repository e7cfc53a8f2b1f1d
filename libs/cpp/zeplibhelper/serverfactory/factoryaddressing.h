#ifndef ZEPLIBHELPER_SERVERFACTORY_FACTORYADDRESSING_H
#define ZEPLIBHELPER_SERVERFACTORY_FACTORYADDRESSING_H

// The server factory's address arguments as pure functions: its port from a
// port specification, the IPv6 interface's default, and which of its two
// listeners start once both were set up.

#include <cstdint>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

// "" -> 0; digits -> that number (0 past 65535); "<service>:<n>" or
// "<n>:<service>" -> the service's TCP port, or n when the service is not
// known; anything else -> 0.
uint16_t PortFromSpecification(const Dunlib400::SWCharString& spec);

// The IPv6 interface: ipv6 itself, or ipv4 when ipv6 is empty and ipv4 is
// no numeric IPv4 address.
Dunlib400::SWCharString DefaultIPv6Interface(const Dunlib400::SWCharString& ipv4,
                                             const Dunlib400::SWCharString& ipv6);

struct ListenerState {
  bool interfaceGiven = false;  // an interface was named (empty: every address)
  bool setUp = false;           // the listener holds a listening socket
  bool loopback = false;        // its address is a loopback address
};

struct ListenerStart {
  bool noSocket = false;  // neither listener could be set up: ERR_Socket
  // Its interface is empty while the other family's was named: not started.
  bool ipv4Unnamed = false;
  bool ipv6Unnamed = false;
  bool startIPv4 = false;
  bool startIPv6 = false;
  // The trace before a listener starts; null for none.
  const char16_t* ipv4Trace = nullptr;
  const char16_t* ipv6Trace = nullptr;
};

// Both failed -> noSocket. A family whose set-up failed, or whose interface
// is empty while the other family's was named, is dropped. Two that remain
// start together when both are loopback; else each that is not loopback
// starts, and a loopback one beside it does not.
ListenerStart ListenersToStart(const ListenerState& ipv4, const ListenerState& ipv6);

}  // namespace Zeplibhelper400::detail

#endif
