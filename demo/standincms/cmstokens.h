#ifndef STANDINCMS_CMSTOKENS_H
#define STANDINCMS_CMSTOKENS_H

// Failover tokens that every stand-in of a cluster can check without asking
// the one that issued them: "<user>.<nonce>.<mac>", the user name and a
// random nonce in hexadecimal, signed with HMAC-SHA256 under the cluster's
// shared token key over the cluster name and "<user>.<nonce>". A token
// names no session: whoever checks it opens a session of its own.
//
//   FailoverTokens tokens(key, u"democluster");
//   const std::string token = tokens.Issue("demo");
//   tokens.Check(token) == "demo"

#include <optional>
#include <string>
#include <string_view>

namespace StandInCms {

class FailoverTokens {
 public:
  FailoverTokens(std::string key, const std::u16string& cluster);

  std::string Issue(const std::string& user) const;
  // The user the token was issued to; nothing for a token this cluster's key did not sign.
  std::optional<std::string> Check(std::string_view token) const;

 private:
  std::string Mac(std::string_view payload) const;

  const std::string key_;
  std::string cluster_;
};

}  // namespace StandInCms

#endif
