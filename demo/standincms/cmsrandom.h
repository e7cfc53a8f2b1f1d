#ifndef STANDINCMS_CMSRANDOM_H
#define STANDINCMS_CMSRANDOM_H

// Unpredictable texts for session ids, token nonces and keys, from the
// system's cryptographic generator (OpenSSL).

#include <cstddef>
#include <string>

namespace StandInCms {

// `bytes` random bytes; throws std::runtime_error when the generator fails.
std::string RandomBytes(std::size_t bytes);
// Lower-case hexadecimal digits of the text's bytes.
std::string Hex(const std::string& bytes);

}  // namespace StandInCms

#endif
