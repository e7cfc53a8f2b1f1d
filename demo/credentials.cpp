#include "credentials.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace ZepDemo {
namespace {

// The line that starts at `from`, without its end; `from` moves past it.
std::string NextLine(const std::string& text, std::size_t& from) {
  const std::size_t end = std::min(text.find('\n', from), text.size());
  std::string line = text.substr(from, end - from);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  from = end + 1;
  return line;
}

}  // namespace

std::string ReadSecretFile(const std::filesystem::path& file) {
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(file, failed);
  if (failed) throw CredentialsError(file.string() + ": " + failed.message());
  if (size > kMaxSecretFileBytes) throw CredentialsError(file.string() + ": larger than a secret file may be");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw CredentialsError(file.string() + ": cannot be opened");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Credentials ReadCredentials(const std::filesystem::path& file) {
  const std::string text = ReadSecretFile(file);
  std::size_t from = 0;
  Credentials credentials;
  credentials.user = NextLine(text, from);
  if (from <= text.size()) credentials.password = NextLine(text, from);
  if (credentials.user.empty() || credentials.password.empty())
    throw CredentialsError(file.string() + ": needs a user name and a password on two lines");
  return credentials;
}

}  // namespace ZepDemo
