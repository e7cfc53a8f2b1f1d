#ifndef DUNLIB_SWCHARSTRING_H
#define DUNLIB_SWCHARSTRING_H

// SWCharString: the wide (UTF-16) string of every interface.
// Copies share one immutable buffer; a write detaches a shared buffer first,
// so a copy is O(1) and never observes the writes of another copy.
// One object is not to be used from two threads at once; distinct copies may.
//
//   SWCharString name(u"InfoStore");
//   SWCharString copy = name;        // shares the buffer
//   copy += u"Ex";                    // detaches; `name` is unchanged
//
// SWCharStringCI is the same text ordered and compared without case.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Dunlib400 {

class SWCharString {
 public:
  using size_type = std::size_t;
  static constexpr size_type npos = std::u16string::npos;

  SWCharString() noexcept = default;
  SWCharString(const char16_t* text);  // null is the empty string
  SWCharString(const char16_t* text, size_type length);
  SWCharString(std::u16string_view text);
  SWCharString(std::u16string&& text);
  SWCharString(size_type count, char16_t c);

  size_type length() const noexcept { return view().size(); }
  size_type size() const noexcept { return length(); }
  bool isEmpty() const noexcept { return length() == 0; }
  bool empty() const noexcept { return isEmpty(); }
  // Always terminated; valid until the next write to this object.
  const char16_t* c_str() const noexcept { return buffer_ ? buffer_->c_str() : u""; }
  const char16_t* data() const noexcept { return c_str(); }
  std::u16string_view view() const noexcept { return buffer_ ? std::u16string_view(*buffer_) : std::u16string_view(u"", 0); }
  operator std::u16string_view() const noexcept { return view(); }
  const std::u16string& str() const noexcept;
  char16_t operator[](size_type i) const { return view()[i]; }

  // Narrow (UTF-8) text in; false when it is not well formed (the string is then empty).
  bool copyFrom(const char* narrow);
  bool copyFrom(std::string_view narrow);
  // UTF-8 text out; false when this holds an unpaired surrogate.
  bool copyTo(std::string& narrow) const;

  int compare(std::u16string_view other) const noexcept;
  // Case-blind comparison; 0 for texts equal without case.
  int compareNoCase(std::u16string_view other) const noexcept;
  bool equalsNoCase(std::u16string_view other) const noexcept { return compareNoCase(other) == 0; }

  size_type find(std::u16string_view sub, size_type pos = 0) const noexcept { return view().find(sub, pos); }
  size_type find(char16_t c, size_type pos = 0) const noexcept { return view().find(c, pos); }
  size_type rfind(std::u16string_view sub, size_type pos = npos) const noexcept { return view().rfind(sub, pos); }
  size_type rfind(char16_t c, size_type pos = npos) const noexcept { return view().rfind(c, pos); }
  bool startsWith(std::u16string_view prefix) const noexcept;
  bool endsWith(std::u16string_view suffix) const noexcept;
  SWCharString substr(size_type pos, size_type count = npos) const;
  SWCharString left(size_type count) const { return substr(0, count); }
  SWCharString right(size_type count) const;
  SWCharString trimmed() const;
  SWCharString toLower() const;
  SWCharString toUpper() const;

  SWCharString& operator+=(std::u16string_view tail);
  SWCharString& operator+=(char16_t c);
  SWCharString& append(std::u16string_view tail) { return *this += tail; }
  void clear() noexcept { buffer_.reset(); }
  // Writable access; detaches a shared buffer.
  std::u16string& modify();

  friend SWCharString operator+(const SWCharString& a, std::u16string_view b) {
    SWCharString r(a);
    r += b;
    return r;
  }
  friend bool operator==(const SWCharString& a, const SWCharString& b) noexcept { return a.view() == b.view(); }
  friend bool operator!=(const SWCharString& a, const SWCharString& b) noexcept { return !(a == b); }
  friend bool operator<(const SWCharString& a, const SWCharString& b) noexcept { return a.view() < b.view(); }
  friend bool operator==(const SWCharString& a, const char16_t* b) noexcept { return a.view() == (b ? b : u""); }
  friend bool operator!=(const SWCharString& a, const char16_t* b) noexcept { return !(a == b); }

 private:
  std::shared_ptr<const std::u16string> buffer_;
};

// Simple case folding of one UTF-16 unit (Latin, Greek and Cyrillic letters).
char16_t FoldCase(char16_t c) noexcept;
char16_t UpperCase(char16_t c) noexcept;
int CompareNoCase(std::u16string_view a, std::u16string_view b) noexcept;

class SWCharStringCI : public SWCharString {
 public:
  using SWCharString::SWCharString;
  SWCharStringCI() noexcept = default;
  SWCharStringCI(const SWCharString& s) : SWCharString(s) {}

  friend bool operator<(const SWCharStringCI& a, const SWCharStringCI& b) noexcept {
    return CompareNoCase(a.view(), b.view()) < 0;
  }
  friend bool operator==(const SWCharStringCI& a, const SWCharStringCI& b) noexcept {
    return CompareNoCase(a.view(), b.view()) == 0;
  }
  friend bool operator!=(const SWCharStringCI& a, const SWCharStringCI& b) noexcept { return !(a == b); }
};

}  // namespace Dunlib400

template <>
struct std::hash<Dunlib400::SWCharString> {
  size_t operator()(const Dunlib400::SWCharString& s) const noexcept {
    return std::hash<std::u16string_view>()(s.view());
  }
};

#endif
