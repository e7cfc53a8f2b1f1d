/*
 * Wraps a std::string in a value type whose template parameter keeps the two encodings apart at
 * compile time. The parameter alters behaviour only in copyFrom, which picks the conversion from
 * wide text; everything else works on raw bytes. Constructors and appends store bytes unchecked,
 * so callers must themselves keep an SAsciiString 7-bit. Reads go out as views or references into
 * the one stored string.
 */
#ifndef DUNLIB_NARROWSTRING_H
#define DUNLIB_NARROWSTRING_H

// The 8-bit strings. SAnsiString holds text in the platform's narrow code page
// (UTF-8 here); SAsciiString holds 7-bit text, such as the text encodings of
// property bags. Both are plain values; a copy is independent of its source.

#include <cstddef>
#include <string>
#include <string_view>

namespace Dunlib400 {

enum class NarrowEncoding { Ansi, Ascii };

template <NarrowEncoding E>
class BasicNarrowString {
 public:
  using size_type = std::size_t;
  static constexpr size_type npos = std::string::npos;

  BasicNarrowString() = default;
  BasicNarrowString(const char* text) : text_(text ? text : "") {}
  // Takes exactly length characters, NULs included, so text must point to that many.
  BasicNarrowString(const char* text, size_type length) : text_(text, length) {}
  BasicNarrowString(std::string_view text) : text_(text) {}
  BasicNarrowString(std::string text) : text_(std::move(text)) {}

  size_type length() const noexcept { return text_.size(); }
  size_type size() const noexcept { return text_.size(); }
  bool isEmpty() const noexcept { return text_.empty(); }
  bool empty() const noexcept { return text_.empty(); }
  const char* c_str() const noexcept { return text_.c_str(); }
  const char* data() const noexcept { return text_.data(); }
  // The view borrows the stored text: it must not outlive this object or be used after a change to
  // it.
  std::string_view view() const noexcept { return text_; }
  operator std::string_view() const noexcept { return text_; }
  const std::string& str() const noexcept { return text_; }
  // Gives direct write access for callers that append raw buffers, as the number writer does;
  // nothing checks the encoding afterwards.
  std::string& modify() noexcept { return text_; }
  // No range check: i may be at most size(), where the terminating NUL is read.
  char operator[](size_type i) const { return text_[i]; }

  // Wide (UTF-16) text in; false when it has no narrow form here (the string is then empty).
  bool copyFrom(const char16_t* wide);
  bool copyFrom(std::u16string_view wide);

  // Reduces the result to exactly -1, 0 or 1, matching compareNoCase, since the standard compare
  // promises only a sign.
  int compare(std::string_view other) const noexcept {
    int r = view().compare(other);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  int compareNoCase(std::string_view other) const noexcept;
  size_type find(std::string_view sub, size_type pos = 0) const noexcept { return text_.find(sub, pos); }
  size_type find(char c, size_type pos = 0) const noexcept { return text_.find(c, pos); }
  // A start at or past the end gives an empty string, where std::string::substr would throw for a
  // start past the end. A count that is too large is cut at the end.
  BasicNarrowString substr(size_type pos, size_type count = npos) const {
    return pos >= text_.size() ? BasicNarrowString() : BasicNarrowString(text_.substr(pos, count));
  }

  BasicNarrowString& operator+=(std::string_view tail) { text_.append(tail); return *this; }
  BasicNarrowString& operator+=(char c) { text_.push_back(c); return *this; }
  BasicNarrowString& append(std::string_view tail) { return *this += tail; }
  void clear() noexcept { text_.clear(); }
  void reserve(size_type n) { text_.reserve(n); }

  friend BasicNarrowString operator+(BasicNarrowString a, std::string_view b) { return a += b; }
  friend bool operator==(const BasicNarrowString& a, const BasicNarrowString& b) noexcept { return a.text_ == b.text_; }
  friend bool operator!=(const BasicNarrowString& a, const BasicNarrowString& b) noexcept { return a.text_ != b.text_; }
  friend bool operator<(const BasicNarrowString& a, const BasicNarrowString& b) noexcept { return a.text_ < b.text_; }
  // A null pointer equals the empty string, in line with the constructor from const char*.
  friend bool operator==(const BasicNarrowString& a, const char* b) noexcept { return a.text_ == (b ? b : ""); }
  friend bool operator!=(const BasicNarrowString& a, const char* b) noexcept { return !(a == b); }

 private:
  std::string text_;
};

using SAnsiString = BasicNarrowString<NarrowEncoding::Ansi>;
using SAsciiString = BasicNarrowString<NarrowEncoding::Ascii>;

// The non-inline members are defined in the source file, so users of this header link to the
// instantiations there instead of making their own.
extern template class BasicNarrowString<NarrowEncoding::Ansi>;
extern template class BasicNarrowString<NarrowEncoding::Ascii>;

}  // namespace Dunlib400

#endif
