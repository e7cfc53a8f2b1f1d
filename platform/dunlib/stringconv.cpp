/*
 * Holds the number parsing and formatting behind the templates of the header. Integers come back
 * as a sign and a magnitude, which ToInteger joins; both character widths share one template.
 * Reals go through std::from_chars, which reads only char, so wide text is narrowed first.
 */
#include "dunlib/stringconv.h"

#include <array>
#include <cmath>

namespace Dunlib400 {
namespace detail {
namespace {

template <class CharT>
bool ParseDecimalImpl(std::basic_string_view<CharT> text, uint64_t positiveLimit, uint64_t negativeLimit,
                      bool& negative, uint64_t& magnitude) {
  size_t i = 0;
  negative = !text.empty() && text[0] == '-';
  if (negative) {
    if (negativeLimit == 0) return false;
    ++i;
  }
  if (i == text.size()) return false;
  const uint64_t limit = negative ? negativeLimit : positiveLimit;
  uint64_t result = 0;
  for (; i < text.size(); ++i) {
    CharT c = text[i];
    if (c < '0' || c > '9') return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Refuses before the multiplication could pass the limit. With limit 127, "128" fails at the
    // 8, since 12 > (127 - 8) / 10 = 11; with limit 128 for negatives the bound is 12 and "-128"
    // passes. Testing digit > limit first keeps the subtraction from wrapping.
    if (digit > limit || result > (limit - digit) / 10) return false;
    result = result * 10 + digit;
  }
  magnitude = result;
  return true;
}

// Longest real text worth reading; longer ones are refused, not cut.
constexpr size_t kMaxRealText = 1024;

template <class T>
bool ParseRealImpl(std::string_view text, T& value) {
  if (text.empty() || text.size() > kMaxRealText || text[0] == '+') return false;
  T result;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  // The whole text must be consumed, so "1.5x" fails; value is written only on success.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = result;
  return true;
}

template <class T>
bool ParseRealImpl(std::u16string_view text, T& value) {
  if (text.size() > kMaxRealText) return false;
  std::array<char, kMaxRealText> narrow;
  for (size_t i = 0; i < text.size(); ++i) {
    // Refused rather than cut: narrowing 0x0131 would otherwise yield 0x31, the digit "1".
    if (text[i] > 0x7F) return false;
    narrow[i] = static_cast<char>(text[i]);
  }
  return ParseRealImpl(std::string_view(narrow.data(), text.size()), value);
}

}  // namespace

bool ParseDecimal(std::string_view text, uint64_t positiveLimit, uint64_t negativeLimit, bool& negative,
                  uint64_t& magnitude) {
  return ParseDecimalImpl(text, positiveLimit, negativeLimit, negative, magnitude);
}

bool ParseDecimal(std::u16string_view text, uint64_t positiveLimit, uint64_t negativeLimit, bool& negative,
                  uint64_t& magnitude) {
  return ParseDecimalImpl(text, positiveLimit, negativeLimit, negative, magnitude);
}

bool ParseReal(std::string_view text, double& value) { return ParseRealImpl(text, value); }
bool ParseReal(std::string_view text, float& value) { return ParseRealImpl(text, value); }
bool ParseReal(std::u16string_view text, double& value) { return ParseRealImpl(text, value); }
bool ParseReal(std::u16string_view text, float& value) { return ParseRealImpl(text, value); }

// No terminator is written; the returned end marks the length. At 17 digits the longest text has
// 24 characters, such as "-1.2345678901234567e-308", so 32 suffice.
char* FormatReal(double value, int digits, char* buf) {
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  return std::to_chars(buf, buf + 32, value, std::chars_format::general, digits).ptr;
}

}  // namespace detail

template <class Str>
Str BasicStringConv<Str>::StringFrom100Number(uint32_t n) {
  if (n >= 100) return ToString(n);
  // Built once per string type, on the first call with n below 100.
  static const std::array<Str, 100> cache = [] {
    std::array<Str, 100> texts;
    for (uint32_t i = 0; i < 100; ++i) texts[i] = ToString(i);
    return texts;
  }();
  return cache[n];
}

// StringFrom100Number is defined only in this source, so another string type needs its own line
// here and in the header.
template class BasicStringConv<SWCharString>;
template class BasicStringConv<SAnsiString>;
template class BasicStringConv<SAsciiString>;

}  // namespace Dunlib400
