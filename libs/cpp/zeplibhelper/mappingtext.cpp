/*
 * Builds the small texts of failure details: a number in plain decimal, and a place such as
 * "caught at a.cpp(12) ".
 */
#include "mappingtext.h"

#include <string>

#include <zeplibhelper/textconversion.h>

namespace Zeplibhelper400::detail {

using Dunlib400::SWCharString;

SWCharString DecimalText(int64_t value) {
  const std::string digits = std::to_string(value);
  // Digits and minus are ASCII, so widening each character yields valid UTF-16.
  return SWCharString(std::u16string(digits.begin(), digits.end()));
}

SWCharString PositionText(const char* prefix, const char* file, int line) {
  SWCharString text = ToWideString(prefix);
  text += ToWideString(file != nullptr ? file : "");
  text += u'(';
  text += DecimalText(line);
  text += u") ";
  return text;
}

}  // namespace Zeplibhelper400::detail
