#ifndef DUNLIB_SISERVEREXCEPTION_H
#define DUNLIB_SISERVEREXCEPTION_H

#include <cstdint>
#include <exception>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

// A failure of a hosted server: a code and two texts (message and detail).
class SIServerException : public std::exception {
 public:
  SIServerException(int32_t code, SWCharString text, SWCharString detail = SWCharString())
      : code_(code), text_(std::move(text)), detail_(std::move(detail)) {}

  int32_t getCode() const noexcept { return code_; }
  const SWCharString& getText() const noexcept { return text_; }
  const SWCharString& getDetail() const noexcept { return detail_; }
  const char* what() const noexcept override { return "SIServerException"; }

 private:
  int32_t code_;
  SWCharString text_;
  SWCharString detail_;
};

}  // namespace Dunlib400

#endif
