/*
 * Loads the token key, refusing one that is too short, and compares secrets.
 */
#include "cmssecrets.h"

#include <openssl/crypto.h>

#include "credentials.h"

namespace StandInCms {

std::string ReadTokenKey(const std::filesystem::path& file) {
  std::string key = ZepDemo::ReadSecretFile(file);
  if (key.size() < kMinTokenKeyBytes) throw ZepDemo::CredentialsError(file.string() + ": the token key is too short");
  return key;
}

bool SecretsEqual(const std::string& a, const std::string& b) {
  // Sizes must match first, because CRYPTO_memcmp reads a.size() bytes from both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace StandInCms
