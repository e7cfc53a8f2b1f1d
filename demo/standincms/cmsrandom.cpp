/*
 * Draws random bytes and spells bytes as hexadecimal text.
 */
#include "cmsrandom.h"

#include <stdexcept>

#include <openssl/rand.h>

namespace StandInCms {

std::string RandomBytes(std::size_t bytes) {
  std::string random(bytes, '\0');
  // Anything but 1 is a failure; without the check the caller would get the zero-filled string as
  // if it were random.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("the random generator failed");
  return random;
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Unsigned, because a negative char would index outside kDigits. Byte 0xA5 gives "a5".
  for (const unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

}  // namespace StandInCms
