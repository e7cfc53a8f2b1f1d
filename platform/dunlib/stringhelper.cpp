/*
 * Implements replacing, splitting and bounded copying, with one template for both character widths
 * where the two would differ only in type.
 */
#include "dunlib/stringhelper.h"

#include <string>

namespace Dunlib400 {
namespace {

// Works on a copy: search or replacement may view the text itself.
template <class Str, class CharT>
size_t ReplaceAll(Str& text, std::basic_string_view<CharT> search, std::basic_string_view<CharT> replacement) {
  if (search.empty() || text.find(search) == Str::npos) return 0;
  std::basic_string<CharT> result = text.str();
  size_t count = 0;
  // Searching resumes behind the inserted text. Replacing "a" by "aa" in "aa" finds matches at 0
  // and 2 and ends with "aaaa"; resuming at the match itself would never finish.
  for (size_t at = result.find(search); at != result.npos; at = result.find(search, at + replacement.size())) {
    result.replace(at, search.size(), replacement);
    ++count;
  }
  text = Str(std::move(result));
  return count;
}

template <class CharT>
size_t CopyBounded(CharT* dest, const CharT* source, size_t capacity) {
  if (capacity == 0) return 0;
  size_t n = 0;
  if (source) {
    // n + 1 keeps a place for the terminator: with capacity 4, "abcd" is copied as "abc" and 3 is
    // returned.
    for (; n + 1 < capacity && source[n] != 0; ++n) dest[n] = source[n];
  }
  dest[n] = 0;
  return n;
}

}  // namespace

size_t SStringHelper::replaceSubString(SWCharString& text, std::u16string_view search,
                                       std::u16string_view replacement) {
  return ReplaceAll(text, search, replacement);
}

size_t SStringHelper::replaceSubString(SAnsiString& text, std::string_view search, std::string_view replacement) {
  return ReplaceAll(text, search, replacement);
}

SIArray<SWCharString> SplitString(std::u16string_view text, char16_t separator) {
  SIArray<SWCharString> pieces;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::u16string_view::npos; at = text.find(separator, start)) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  // The rest after the last separator is always added, so empty text gives one empty piece. start
  // may equal the size here, which substr allows.
  pieces.emplace_back(text.substr(start));
  return pieces;
}

size_t CopyStringN(char* dest, const char* source, size_t capacity) { return CopyBounded(dest, source, capacity); }

size_t CopyStringN(char16_t* dest, const char16_t* source, size_t capacity) {
  return CopyBounded(dest, source, capacity);
}

}  // namespace Dunlib400
