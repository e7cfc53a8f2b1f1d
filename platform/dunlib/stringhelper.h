#ifndef DUNLIB_STRINGHELPER_H
#define DUNLIB_STRINGHELPER_H

// Small text operations.
//
// SStringHelper::replaceSubString replaces every occurrence of `search`, left
// to right and without rescanning what it put in ("aaa", "aa" -> "b" gives
// "ba"); an empty `search` changes nothing. Returns the number replaced.
//
// SplitString cuts the text at every separator and keeps every piece, empty
// ones included: n separators give n + 1 pieces ("%a%" -> "", "a", "").
//
// CopyStringN copies at most capacity - 1 characters of the terminated
// `source` (null counts as empty) into `dest` and always terminates it; with
// capacity 0 it writes nothing. Returns the number of characters copied.

#include <cstddef>
#include <string_view>

#include "dunlib/containers.h"
#include "dunlib/narrowstring.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SStringHelper {
 public:
  static size_t replaceSubString(SWCharString& text, std::u16string_view search, std::u16string_view replacement);
  static size_t replaceSubString(SAnsiString& text, std::string_view search, std::string_view replacement);
};

SIArray<SWCharString> SplitString(std::u16string_view text, char16_t separator);

size_t CopyStringN(char* dest, const char* source, size_t capacity);
size_t CopyStringN(char16_t* dest, const char16_t* source, size_t capacity);

}  // namespace Dunlib400

#endif
