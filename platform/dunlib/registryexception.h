#ifndef DUNLIB_REGISTRYEXCEPTION_H
#define DUNLIB_REGISTRYEXCEPTION_H

#include <exception>
#include <string>

namespace Dunlib400 {

// A registry store or value that cannot be used: an unreadable or malformed
// store file, a failed write, text that cannot be stored, a malformed entry.
// `getPath` names the file or the key, `getReason` says what is wrong.
class SRegistryException : public std::exception {
 public:
  SRegistryException(std::string path, std::string reason)
      : path_(std::move(path)), reason_(std::move(reason)), message_(path_ + ": " + reason_) {}

  const std::string& getPath() const noexcept { return path_; }
  const std::string& getReason() const noexcept { return reason_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string path_;
  std::string reason_;
  std::string message_;
};

}  // namespace Dunlib400

#endif
