#ifndef ZEPDEMO_CREDENTIALS_H
#define ZEPDEMO_CREDENTIALS_H

// The demo user's name and password, read from the file the demo script or
// a test makes for one run: the name on its first line, the password on its
// second (UTF-8). Nothing is built in, and nothing prints them.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ZepDemo {

struct Credentials {
  std::string user;
  std::string password;
};

class CredentialsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::uintmax_t kMaxSecretFileBytes = 4096;

// The file's whole text, at most kMaxSecretFileBytes, from a regular file of
// this user that its group and others may not read, opened without following
// a link; throws CredentialsError naming the file and why, never its contents.
std::string ReadSecretFile(const std::filesystem::path& file);
Credentials ReadCredentials(const std::filesystem::path& file);

}  // namespace ZepDemo

#endif
