/*
 * Works out a listener's port and interfaces from configuration text, and decides which of the
 * IPv4 and IPv6 listeners to start. The functions keep no state. Port 0 stands for no usable port,
 * and ListenersToStart returns its decision together with the trace texts for the caller.
 */
#include "factoryaddressing.h"

#include <dunlib/csisocket.h>

namespace Zeplibhelper400::detail {

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;

namespace {

// A decimal port number of 1 to 5 digits up to 65535, or -1.
int32_t DecimalPort(std::u16string_view text) {
  // Five digits at most keep the value within 99999, so the sum cannot overflow before the range
  // check.
  if (text.empty() || text.size() > 5) return -1;
  int32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value <= 65535 ? value : -1;
}

uint16_t ServicePortOr(const SWCharString& service, int32_t number) {
  const int32_t known = CSISocket::getportbyname(service);
  // A port the system knows for the service name wins over the number in the specification, which
  // is only the fallback.
  const int32_t port = known > 0 ? known : number;
  return port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

}  // namespace

uint16_t PortFromSpecification(const SWCharString& spec) {
  const size_t colon = spec.find(u':');
  if (colon == SWCharString::npos) {
    const int32_t port = DecimalPort(spec.view());
    return port > 0 ? static_cast<uint16_t>(port) : 0;
  }
  SWCharString name;
  int32_t number = -1;
  if (!CSISocket::splitNamePort(spec, name, number)) {
    // When the split fails, the text is tried as number, colon, name: "2100:abc" gives 2100 and
    // "abc". A bad number or an empty name ends in 0.
    number = DecimalPort(spec.view().substr(0, colon));
    name = spec.substr(colon + 1);
    if (number < 0 || name.isEmpty()) return 0;
  }
  return number < 0 ? 0 : ServicePortOr(name, number);
}

SWCharString DefaultIPv6Interface(const SWCharString& ipv4, const SWCharString& ipv6) {
  // An IPv4 setting that is no IPv4 address serves for IPv6 too, unless IPv6 has its own.
  return ipv6.isEmpty() && !CSISocket::isValidIPv4AddrString(ipv4) ? ipv4 : ipv6;
}

ListenerStart ListenersToStart(const ListenerState& ipv4, const ListenerState& ipv6) {
  ListenerStart start;
  if (!ipv4.setUp && !ipv6.setUp) {
    start.noSocket = true;
    return start;
  }
  // A family without an interface is dropped only when the other one names an interface; if
  // neither does, both stay candidates.
  start.ipv4Unnamed = !ipv4.interfaceGiven && ipv6.interfaceGiven;
  start.ipv6Unnamed = !ipv6.interfaceGiven && ipv4.interfaceGiven;
  const bool keep4 = ipv4.setUp && !start.ipv4Unnamed;
  const bool keep6 = ipv6.setUp && !start.ipv6Unnamed;
  if (keep4 && keep6 && ipv4.loopback && ipv6.loopback) {
    start.startIPv4 = start.startIPv6 = true;
    start.ipv4Trace = u"Starting listener for IPv4 and IPv6\n";
  } else if (keep4 && keep6) {
    // At most one of the two is loopback here, and that one is left out. With IPv4 on loopback and
    // IPv6 not, only IPv6 starts; with neither on loopback, both start.
    start.startIPv4 = !ipv4.loopback;
    start.startIPv6 = !ipv6.loopback;
    if (start.startIPv4) start.ipv4Trace = u"Starting listener for IPv4 (not loopback)\n";
    if (start.startIPv6) start.ipv6Trace = u"Starting listener for IPv6 (not loopback)\n";
  } else {
    start.startIPv4 = keep4;
    start.startIPv6 = keep6;
    if (keep4) start.ipv4Trace = u"Starting listener for IPv4\n";
    if (keep6) start.ipv6Trace = u"Starting listener for IPv6\n";
  }
  return start;
}

}  // namespace Zeplibhelper400::detail
