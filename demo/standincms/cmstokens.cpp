/*
 * Issues and checks failover tokens without storing them: Issue and Check both compute the
 * signature through Mac, from the key and cluster name fixed at construction. A change to the
 * signed text makes tokens issued before it fail.
 */
#include "cmstokens.h"

#include <dunlib/swcharstring.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "cmsrandom.h"
#include "cmssecrets.h"

namespace StandInCms {
namespace {

constexpr std::size_t kNonceBytes = 16;

// Takes lower-case digits only: "64656d6f" gives "demo". An odd length or any other character
// gives nothing, and empty text gives an empty string.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    for (const char c : hex.substr(i, 2)) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    bytes += static_cast<char>(value);
  }
  return bytes;
}

}  // namespace

FailoverTokens::FailoverTokens(std::string key, const std::u16string& cluster) : key_(std::move(key)) {
  Dunlib400::SWCharString(std::u16string_view(cluster)).copyTo(cluster_);
}

std::string FailoverTokens::Mac(std::string_view payload) const {
  // Including the cluster name makes a token fail in another cluster even under the same key.
  const std::string signedText = cluster_ + "|" + std::string(payload);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
            reinterpret_cast<const unsigned char*>(signedText.data()), signedText.size(), mac, &length))
    throw std::runtime_error("the token could not be signed");
  return Hex(std::string(reinterpret_cast<const char*>(mac), length));
}

std::string FailoverTokens::Issue(const std::string& user) const {
  const std::string payload = Hex(user) + "." + Hex(RandomBytes(kNonceBytes));
  return payload + "." + Mac(payload);
}

std::optional<std::string> FailoverTokens::Check(std::string_view token) const {
  // The last dot separates the signature, and the payload before it is signed as a whole.
  const std::size_t macAt = token.rfind('.');
  if (macAt == std::string_view::npos) return std::nullopt;
  const std::string_view payload = token.substr(0, macAt);
  const std::size_t nonceAt = payload.find('.');
  // The signature is checked before the user name is decoded, so a name comes only from a signed
  // payload.
  if (nonceAt == std::string_view::npos || !SecretsEqual(Mac(payload), std::string(token.substr(macAt + 1))))
    return std::nullopt;
  return FromHex(payload.substr(0, nonceAt));
}

}  // namespace StandInCms
