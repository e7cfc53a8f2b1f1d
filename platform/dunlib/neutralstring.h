#ifndef DUNLIB_NEUTRALSTRING_H
#define DUNLIB_NEUTRALSTRING_H

// Locale-free number text of the bag texts, read back exactly.
//
// NeutralString::FromNumber writes the shortest text that reads back as the
// same value ("0.1", "1e+300", "-0", "5e-324", "inf", "nan"); the float form
// with `digits` (the bag texts pass 15) keeps at most that many significant
// digits, which for 9 or more is always the exact shortest text. The integer
// form is plain decimal.
//
// NeutralStringToReal reads any of these texts (and every text that
// SAnsiStringConv::FromString takes); the empty text reads as 0, as the other
// readers of the bag texts do. False, value unchanged, for anything else.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dunlib/narrowstring.h"

namespace Dunlib400 {

class NeutralString {
 public:
  static SAsciiString FromNumber(double value);
  static SAsciiString FromNumber(float value, int digits);
  static SAsciiString FromNumber(int64_t value);
  // The same texts appended to `text`.
  static void AppendNumber(SAsciiString& text, double value);
  static void AppendNumber(SAsciiString& text, float value, int digits);
  // The shortest text of a double written at `at`, which has room for
  // kNumberRoom characters; returns its end.
  static constexpr std::size_t kNumberRoom = 32;
  static char* WriteNumber(char* at, double value);
};

bool NeutralStringToReal(std::string_view text, double& value);
bool NeutralStringToReal(std::string_view text, float& value);
bool NeutralStringToReal(std::u16string_view text, double& value);
bool NeutralStringToReal(std::u16string_view text, float& value);

}  // namespace Dunlib400

#endif
