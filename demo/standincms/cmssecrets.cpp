#include "cmssecrets.h"

#include <fstream>
#include <iterator>

#include <openssl/crypto.h>

namespace StandInCms {
namespace {

std::string ReadWhole(const std::filesystem::path& file) {
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(file, failed);
  if (failed) throw SecretError(file.string() + ": " + failed.message());
  if (size > kMaxSecretFileBytes) throw SecretError(file.string() + ": larger than a secret file may be");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SecretError(file.string() + ": cannot be opened");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line that starts at `from`, without its end; `from` moves past it.
std::string NextLine(const std::string& text, std::size_t& from) {
  const std::size_t end = std::min(text.find('\n', from), text.size());
  std::string line = text.substr(from, end - from);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  from = end + 1;
  return line;
}

}  // namespace

Credentials ReadCredentials(const std::filesystem::path& file) {
  const std::string text = ReadWhole(file);
  std::size_t from = 0;
  Credentials credentials;
  credentials.user = NextLine(text, from);
  credentials.password = from <= text.size() ? NextLine(text, from) : std::string();
  if (credentials.user.empty() || credentials.password.empty())
    throw SecretError(file.string() + ": needs a user name and a password on two lines");
  return credentials;
}

std::string ReadTokenKey(const std::filesystem::path& file) {
  std::string key = ReadWhole(file);
  if (key.size() < kMinTokenKeyBytes) throw SecretError(file.string() + ": the token key is too short");
  return key;
}

bool SecretsEqual(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace StandInCms
