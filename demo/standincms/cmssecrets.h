#ifndef STANDINCMS_CMSSECRETS_H
#define STANDINCMS_CMSSECRETS_H

// The stand-in CMS's secrets besides the user's credentials (credentials.h):
// the key that signs failover tokens, read from a file made for one run and
// shared by the stand-ins of one cluster, at least kMinTokenKeyBytes bytes.
// Without one the stand-in draws a key of its own, so only it honours its
// tokens. No secret is built in or printed.

#include <cstddef>
#include <filesystem>
#include <string>

namespace StandInCms {

constexpr std::size_t kMinTokenKeyBytes = 16;

// Throws ZepDemo::CredentialsError naming the file, never its contents.
std::string ReadTokenKey(const std::filesystem::path& file);

// True when the texts are equal, in a time that does not depend on where they differ.
bool SecretsEqual(const std::string& a, const std::string& b);

}  // namespace StandInCms

#endif
