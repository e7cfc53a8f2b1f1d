#ifndef STANDINCMS_CMSSESSIONS_H
#define STANDINCMS_CMSSESSIONS_H

// The sessions a stand-in CMS opened: each has a random id (32 hexadecimal
// digits), sent only in the logon reply and in the user's URIs, and a
// number, "session #<n>", which is what the stand-in prints in its place.
// Any thread may call in.

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace StandInCms {

class CmsSessions {
 public:
  // The new session's id.
  std::string Open();
  // "session #<n>" for an id this stand-in opened, nothing for any other text.
  std::optional<std::string> Label(std::u16string_view id) const;
  // A URI may reach this stand-in's services when it names no session
  // ("SI_SESSIONID=" is not in it: the empty or the server-to-server URI) or
  // names one it opened (the text after its last "=").
  bool Admits(std::u16string_view uri) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::u16string, std::size_t, std::less<>> numbers_;
};

}  // namespace StandInCms

#endif
