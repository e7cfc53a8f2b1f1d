#ifndef DUNLIB_FILEERROR_H
#define DUNLIB_FILEERROR_H

// The common part of SFileException and SFileSysException: a failed file or
// file-system operation with its POSIX error code, the operation's name and
// the path it worked on. Copyable; the texts are built on demand.

#include <cstdint>
#include <exception>
#include <string>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SFileErrorBase : public std::exception {
 public:
  SFileErrorBase(int32_t code, SWCharString operation, SWCharString path);

  int32_t getCode() const noexcept { return code_; }
  const SWCharString& getOperation() const noexcept { return operation_; }
  const SWCharString& getPath() const noexcept { return path_; }

  // "<operation> <path>: <summary>"
  virtual SWCharString toString() const;
  // The description of the error code alone.
  virtual SWCharString summary() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int32_t code_;
  SWCharString operation_;
  SWCharString path_;
  std::string what_;
};

}  // namespace Dunlib400

#endif
