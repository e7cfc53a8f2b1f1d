/*
 * Builds the texts of a file error from its code, operation and path; text that cannot be
 * converted becomes "?".
 */
#include "dunlib/fileerror.h"

#include <cstring>

namespace Dunlib400 {
namespace {

std::string Describe(int32_t code) {
  char buffer[256] = {};
  // GNU strerror_r may return a static text instead of filling the buffer.
  return ::strerror_r(code, buffer, sizeof buffer);
}

SWCharString Widen(const std::string& text) {
  SWCharString wide;
  return wide.copyFrom(text) ? wide : SWCharString(u"?");
}

std::string Narrow(const SWCharString& text) {
  std::string narrow;
  return text.copyTo(narrow) ? narrow : std::string("?");
}

}  // namespace

SFileErrorBase::SFileErrorBase(int32_t code, SWCharString operation, SWCharString path)
    : code_(code), operation_(std::move(operation)), path_(std::move(path)) {
  // Reads the members, since the parameters have been moved from. Building the text here lets
  // what() be noexcept and return a pointer that lasts as long as the object.
  what_ = Narrow(operation_) + " " + Narrow(path_) + ": " + Describe(code_);
}

SWCharString SFileErrorBase::toString() const { return Widen(what_); }

SWCharString SFileErrorBase::summary() const { return Widen(Describe(code_)); }

}  // namespace Dunlib400
