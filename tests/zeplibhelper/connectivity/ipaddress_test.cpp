/*
 * Converts addresses between number and four bytes in both directions.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/ipaddress.h>

#include <cstring>

using namespace Zeplibhelper400;

TEST(ConvertIPAddress, MostSignificantByteFirstBothWays) {
  struct Case {
    uint32_t number;
    unsigned char bytes[4];
  } cases[] = {{0x7F000001u, {127, 0, 0, 1}}, {0xC0A8FFFEu, {192, 168, 255, 254}}, {0, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Starting from 9s here and from 1 below, the all-zero case passes only if the outputs are
    // really written.
    unsigned char bytes[4] = {9, 9, 9, 9};
    ConvertIPAddress(c.number, bytes);
    EXPECT_EQ(0, std::memcmp(bytes, c.bytes, 4));
    uint32_t number = 1;
    ConvertIPAddress(c.bytes, number);
    EXPECT_EQ(number, c.number);
  }
}
