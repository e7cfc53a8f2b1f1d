/*
 * Converts between narrow and UTF-16 text. When `copyFrom` reports failure, the whole result
 * becomes "?".
 */
#include "zeplibhelper/textconversion.h"

#include <string>

namespace Zeplibhelper400 {

using Dunlib400::SAnsiString;
using Dunlib400::SWCharString;

SWCharString ToWideString(const char* narrow) {
  SWCharString result;
  ToWideString(narrow, result);
  return result;
}

void ToWideString(const char* narrow, SWCharString& result) {
  SWCharString wide;
  result = wide.copyFrom(narrow) ? wide : SWCharString(u"?");
}

SAnsiString ToAnsiString(const char16_t* wide) {
  SAnsiString narrow;
  return narrow.copyFrom(wide) ? narrow : SAnsiString("?");
}

SAnsiString ToAnsiString(const unsigned short* wide) {
  std::u16string text;
  // A null pointer ends the loop at once, so the char16_t overload receives an empty text and not
  // null.
  for (const unsigned short* p = wide; p && *p; ++p) text.push_back(static_cast<char16_t>(*p));
  return ToAnsiString(text.c_str());
}

}  // namespace Zeplibhelper400
