/*
 * Implements a string whose copies share one reference-counted buffer. The constructors leave
 * buffer_ null for empty text, and str() stands in a static empty string for it. Changes in place
 * go through modify(), which first makes sure no other holder sees them; the remaining operations
 * build a new string or share the old buffer. Case handling works on single code units and is
 * independent of the locale.
 */
#include "dunlib/swcharstring.h"

#include <atomic>

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

const std::u16string& EmptyText() {
  static const std::u16string empty;
  return empty;
}

// Only these six ASCII characters are trimmed; a no-break space stays.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

}  // namespace

// Maps one unit to one unit, so folding never changes the length; units outside the ranges below,
// surrogates included, come back unchanged.
char16_t FoldCase(char16_t c) noexcept {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c < 0xC0) return c;
  // 0xD7 is the multiplication sign and 0x3A2 is unassigned, so neither may be shifted.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Latin Extended-A pairs: even upper / odd lower, except the 0x139-0x148 and 0x179-0x17E runs.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // The low bit tells the case: 0x100 is upper and gives 0x101, while in the odd-upper runs
    // 0x139 gives 0x13A.
    bool isUpper = oddUpper ? (c & 1) : !(c & 1);
    return isUpper ? c + 1 : c;
  }
  return c;
}

char16_t UpperCase(char16_t c) noexcept {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c < 0xE0) return c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  // Reuses FoldCase to find the partner: 0x101 becomes 0x100 because 0x100 folds to it.
  if (c > 0x100 && c <= 0x17F && FoldCase(c - 1) == c) return c - 1;
  return c;
}

// Orders by folded code units, so "_" (0x5F) sorts before "A", which counts as 0x61. If one text
// is a prefix of the other, the shorter comes first.
int CompareNoCase(std::u16string_view a, std::u16string_view b) noexcept {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = FoldCase(a[i]);
    char16_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

SWCharString::SWCharString(const char16_t* text) {
  if (text && *text) buffer_ = std::make_shared<const std::u16string>(text);
}

SWCharString::SWCharString(const char16_t* text, size_type length) {
  if (text && length) buffer_ = std::make_shared<const std::u16string>(text, length);
}

SWCharString::SWCharString(std::u16string_view text) {
  if (!text.empty()) buffer_ = std::make_shared<const std::u16string>(text);
}

SWCharString::SWCharString(std::u16string&& text) {
  if (!text.empty()) buffer_ = std::make_shared<const std::u16string>(std::move(text));
}

SWCharString::SWCharString(size_type count, char16_t c) {
  if (count) buffer_ = std::make_shared<const std::u16string>(count, c);
}

const std::u16string& SWCharString::str() const noexcept { return buffer_ ? *buffer_ : EmptyText(); }


// Gives a buffer held by this object alone: a new one if there was none, a copy if it is shared,
// otherwise the present one. Views taken earlier may become invalid once the result is changed.
std::u16string& SWCharString::modify() {
  if (!buffer_) {
    buffer_ = std::make_shared<const std::u16string>();
  } else if (buffer_.use_count() != 1) {
    buffer_ = std::make_shared<const std::u16string>(*buffer_);
  } else {
    // Sole owner: pairs with the release in the other holders' destructors.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return const_cast<std::u16string&>(*buffer_);
}

bool SWCharString::copyFrom(const char* narrow) { return copyFrom(std::string_view(narrow ? narrow : "")); }

// Failed conversion leaves this string empty, not with its former text.
bool SWCharString::copyFrom(std::string_view narrow) {
  std::u16string text;
  if (!Utf8ToUtf16(narrow, text)) {
    clear();
    return false;
  }
  *this = SWCharString(std::move(text));
  return true;
}

bool SWCharString::copyTo(std::string& narrow) const {
  narrow.clear();
  return Utf16ToUtf8(view(), narrow);
}

int SWCharString::compare(std::u16string_view other) const noexcept {
  int r = view().compare(other);
  // The library promises only the sign, so the result is reduced to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int SWCharString::compareNoCase(std::u16string_view other) const noexcept { return CompareNoCase(view(), other); }

bool SWCharString::startsWith(std::u16string_view prefix) const noexcept {
  // substr stops at the end of the text, so a longer prefix simply compares unequal.
  return view().substr(0, prefix.size()) == prefix;
}

bool SWCharString::endsWith(std::u16string_view suffix) const noexcept {
  // The length test must come first, or the subtraction would wrap below zero.
  return length() >= suffix.size() && view().substr(length() - suffix.size()) == suffix;
}

SWCharString SWCharString::substr(size_type pos, size_type count) const {
  // A position past the end gives empty text, where the view's substr would throw.
  if (pos >= length()) return SWCharString();
  // The whole text is returned as a copy of this object, without copying characters.
  if (pos == 0 && count >= length()) return *this;
  return SWCharString(view().substr(pos, count));
}

SWCharString SWCharString::right(size_type count) const {
  // The test keeps the subtraction from wrapping; right(2) of "abcde" is substr(3).
  return count >= length() ? *this : substr(length() - count);
}

SWCharString SWCharString::trimmed() const {
  std::u16string_view v = view();
  size_t b = 0, e = v.size();
  while (b < e && IsSpace(v[b])) ++b;
  while (e > b && IsSpace(v[e - 1])) --e;
  // For all-blank text b meets e at the end, and substr returns the empty string.
  return substr(b, e - b);
}

SWCharString SWCharString::toLower() const {
  std::u16string text(view());
  for (char16_t& c : text) c = FoldCase(c);
  return SWCharString(std::move(text));
}

SWCharString SWCharString::toUpper() const {
  std::u16string text(view());
  for (char16_t& c : text) c = UpperCase(c);
  return SWCharString(std::move(text));
}

SWCharString& SWCharString::operator+=(std::u16string_view tail) {
  // An empty tail skips modify(), so a shared buffer isn't copied for nothing.
  if (!tail.empty()) modify().append(tail);
  return *this;
}

SWCharString& SWCharString::operator+=(char16_t c) {
  modify().push_back(c);
  return *this;
}

}  // namespace Dunlib400
