/*
 * Loads a private file whole, then cuts a user name and a password from its first two lines; a
 * refused read or an empty field ends in CredentialsError.
 */
#include "credentials.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <dunlib/privatefile.h>

namespace ZepDemo {
namespace {

// The line that starts at `from`, without its end; `from` moves past it.
std::string NextLine(const std::string& text, std::size_t& from) {
  const std::size_t end = std::min(text.find('\n', from), text.size());
  std::string line = text.substr(from, end - from);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Without a newline this leaves `from` at size + 1, which tells the caller that no further line
  // exists.
  from = end + 1;
  return line;
}

}  // namespace

std::string ReadSecretFile(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = Dunlib400::ReadPrivateFile(file.string(), kMaxSecretFileBytes, why);
  if (!text) throw CredentialsError(why);
  return *std::move(text);
}

Credentials ReadCredentials(const std::filesystem::path& file) {
  const std::string text = ReadSecretFile(file);
  std::size_t from = 0;
  Credentials credentials;
  credentials.user = NextLine(text, from);
  // For "ann", `from` is 4 and the size 3, so the guard avoids substr's out_of_range; "ann\n"
  // passes it and yields an empty password.
  if (from <= text.size()) credentials.password = NextLine(text, from);
  if (credentials.user.empty() || credentials.password.empty())
    throw CredentialsError(file.string() + ": needs a user name and a password on two lines");
  return credentials;
}

}  // namespace ZepDemo
