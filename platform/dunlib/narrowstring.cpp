/*
 * Converts UTF-16 text to the two 8-bit string kinds and orders such strings without regard to
 * ASCII case. Each conversion builds a separate local string and moves it into the object only on
 * success, so a partly converted text never shows. The template bodies live here and are
 * instantiated at the end for both encodings.
 */
#include "dunlib/narrowstring.h"

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool ToAscii(std::u16string_view wide, std::string& out) {
  out.reserve(wide.size());
  for (char16_t c : wide) {
    if (c > 0x7F) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

}  // namespace

// A null pointer counts as empty text, which converts successfully.
template <NarrowEncoding E>
bool BasicNarrowString<E>::copyFrom(const char16_t* wide) {
  return copyFrom(std::u16string_view(wide ? wide : u""));
}

template <NarrowEncoding E>
bool BasicNarrowString<E>::copyFrom(std::u16string_view wide) {
  std::string out;
  bool ok = E == NarrowEncoding::Ascii ? ToAscii(wide, out) : Utf16ToUtf8(wide, out);
  text_ = ok ? std::move(out) : std::string();
  return ok;
}

// Bytes are compared as unsigned, so those above 0x7F sort after ASCII. When the common part is
// equal the shorter text comes first: "abc" against "ABCD" gives -1.
template <NarrowEncoding E>
int BasicNarrowString<E>::compareNoCase(std::string_view other) const noexcept {
  size_t n = text_.size() < other.size() ? text_.size() : other.size();
  for (size_t i = 0; i < n; ++i) {
    char x = FoldAscii(text_[i]);
    char y = FoldAscii(other[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  if (text_.size() == other.size()) return 0;
  return text_.size() < other.size() ? -1 : 1;
}

template class BasicNarrowString<NarrowEncoding::Ansi>;
template class BasicNarrowString<NarrowEncoding::Ascii>;

}  // namespace Dunlib400
