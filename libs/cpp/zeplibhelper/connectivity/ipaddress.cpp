/*
 * Converts an IPv4 address between a 32-bit number and four octets, highest first: 0x0A000001
 * becomes 10, 0, 0, 1.
 */
#include "zeplibhelper/ipaddress.h"

namespace Zeplibhelper400 {

void ConvertIPAddress(uint32_t address, unsigned char bytes[4]) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(address >> (24 - 8 * i));
}

void ConvertIPAddress(const unsigned char bytes[4], uint32_t& address) {
  address = 0;
  for (int i = 0; i < 4; ++i) address = (address << 8) | bytes[i];
}

}  // namespace Zeplibhelper400
