#ifndef STANDINCMS_CMSSECRETS_H
#define STANDINCMS_CMSSECRETS_H

// The stand-in CMS's secrets, each read from a file that the demo script or
// the test makes for one run; none is built in, and none is ever printed.
//
//   credentials file: the one user's name on its first line, the password
//                     on its second (UTF-8)
//   token key file:   the key that signs failover tokens, at least
//                     kMinTokenKeyBytes bytes; the stand-ins of one cluster
//                     share it
//
// Without a credentials file no user can log on; without a token key the
// stand-in makes a random one, so only it honours its tokens.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace StandInCms {

struct Credentials {
  std::string user;
  std::string password;
};

class SecretError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::size_t kMinTokenKeyBytes = 16;
constexpr std::size_t kMaxSecretFileBytes = 4096;

// Throw SecretError naming the file, never its contents.
Credentials ReadCredentials(const std::filesystem::path& file);
std::string ReadTokenKey(const std::filesystem::path& file);

// True when the texts are equal, in a time that does not depend on where they differ.
bool SecretsEqual(const std::string& a, const std::string& b);

}  // namespace StandInCms

#endif
