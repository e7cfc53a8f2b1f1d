#ifndef ZEPLIBHELPER_IPADDRESS_H
#define ZEPLIBHELPER_IPADDRESS_H

// IPAddress: one endpoint a server accepts requests on: host (a host name or
// an address text), port and address family (CSISocket::FAMILY_*). A plain
// value.
//
// ConvertIPAddress: an IPv4 address as a 32-bit number and as four bytes,
// most significant byte first, in both directions:
//   0x7F000001 <-> {127, 0, 0, 1}

#include <dunlib/swcharstring.h>

#include <cstdint>

namespace Zeplibhelper400 {

class IPAddress {
 public:
  IPAddress(const Dunlib400::SWCharString& host, uint16_t port, int32_t family)
      : host_(host), port_(port), family_(family) {}

  const Dunlib400::SWCharString& GetHost() const noexcept { return host_; }
  uint16_t GetPort() const noexcept { return port_; }
  int32_t GetFamily() const noexcept { return family_; }

 private:
  Dunlib400::SWCharString host_;
  uint16_t port_;
  int32_t family_;
};

void ConvertIPAddress(uint32_t address, unsigned char bytes[4]);
void ConvertIPAddress(const unsigned char bytes[4], uint32_t& address);

}  // namespace Zeplibhelper400

#endif
