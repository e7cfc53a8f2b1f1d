#ifndef NAMESERVICE_NSFAILURE_H
#define NAMESERVICE_NSFAILURE_H

// Private: a failed name-service operation, its code (nsclient.h) and text.
// Operations throw it; the entry points record it in the handle.

#include <exception>
#include <initializer_list>
#include <string_view>

#include <dunlib/swcharstring.h>

#include "nameservice/nsclient.h"

namespace Zepnameservice {

class Failure : public std::exception {
 public:
  Failure(NS_ErrorCode code, Dunlib400::SWCharString text) : code_(code), text_(std::move(text)) {}
  NS_ErrorCode code() const noexcept { return code_; }
  const Dunlib400::SWCharString& text() const noexcept { return text_; }
  const char* what() const noexcept override { return "name-service failure"; }

 private:
  NS_ErrorCode code_;
  Dunlib400::SWCharString text_;
};

// UTF-8 text (an exception's name, a narrow id) for a failure text.
Dunlib400::SWCharString WideText(const char* text);
// The parts one after the other.
Dunlib400::SWCharString Join(std::initializer_list<std::u16string_view> parts);

}  // namespace Zepnameservice

#endif
