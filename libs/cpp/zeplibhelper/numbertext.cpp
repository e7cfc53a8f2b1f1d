/*
 * Converts numbers to UTF-16 text and back without regard to the locale. The standard conversions
 * work on char, so their output is widened character by character, and real-number input is first
 * narrowed into a fixed buffer. Integers are parsed straight from the UTF-16 digits, with sign and
 * magnitude kept apart so that callers can check the range of their own type.
 */
#include "numbertext.h"

#include <array>
#include <charconv>
#include <string>

namespace Zeplibhelper400::detail {
namespace {

using Dunlib400::SWCharString;

SWCharString Widen(const char* begin, const char* end) { return SWCharString(std::u16string(begin, end)); }

const std::array<SWCharString, 100>& SmallNumbers() {
  // Filled on the first call; the language runs this initializer once even if several threads
  // arrive together.
  static const std::array<SWCharString, 100> cache = [] {
    std::array<SWCharString, 100> texts;
    for (int n = 0; n < 100; ++n) {
      std::string digits = std::to_string(n);
      texts[n] = Widen(digits.data(), digits.data() + digits.size());
    }
    return texts;
  }();
  return cache;
}

// The text as 7-bit characters; false for any other character or a text
// longer than any number text.
bool Narrow(std::u16string_view text, std::array<char, 400>& out, std::size_t& length) {
  // A text of 400 characters is refused; 399 is the longest accepted.
  if (text.size() >= out.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0x80) return false;
    out[i] = static_cast<char>(text[i]);
  }
  length = text.size();
  return true;
}

template <class T>
bool ParseRealT(std::u16string_view text, T& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  std::array<char, 400> buffer;
  std::size_t length = 0;
  if (!Narrow(text, buffer, length)) return false;
  T parsed{};
  auto [end, error] = std::from_chars(buffer.data(), buffer.data() + length, parsed);
  // The end test refuses trailing characters: "1.5x" yields 1.5 but stops before the x. value is
  // written only after both tests, so a refusal leaves it unchanged.
  if (error != std::errc() || end != buffer.data() + length) return false;
  value = parsed;
  return true;
}

template <class T>
SWCharString RealTextT(T value) {
  // The shortest form of a double takes at most 24 characters, so the buffer suffices.
  char buffer[64];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return Widen(buffer, end);
}

}  // namespace

SWCharString DecimalText(int64_t value) {
  if (value >= 0 && value < 100) return SmallNumbers()[static_cast<std::size_t>(value)];
  // The longest value, -9223372036854775808, has 20 characters.
  char buffer[24];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return Widen(buffer, end);
}

std::optional<uint64_t> ParseDigits(std::u16string_view text, uint64_t limit) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(c - u'0');
    // Tested before multiplying, because a wrapped product could pass for a valid one. With limit
    // 255 and value 25, digit 5 passes as 25 <= (255 - 5) / 10 = 25, while digit 6 lowers the
    // bound to 24 and is refused.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool ParseSignedDecimal(std::u16string_view text, bool& negative, uint64_t& magnitude) {
  // A lone "-" leaves an empty text, which ParseDigits refuses. On failure negative has been set
  // but magnitude is untouched.
  negative = !text.empty() && text.front() == u'-';
  if (negative) text.remove_prefix(1);
  std::optional<uint64_t> parsed = ParseDigits(text, std::numeric_limits<uint64_t>::max());
  if (!parsed) return false;
  magnitude = *parsed;
  return true;
}

SWCharString RealText(double value) { return RealTextT(value); }
SWCharString RealText(float value) { return RealTextT(value); }

SWCharString RealTextDigits(double value, int digits) {
  char buffer[64];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits).ptr;
  return Widen(buffer, end);
}

bool ParseReal(std::u16string_view text, double& value) { return ParseRealT(text, value); }
bool ParseReal(std::u16string_view text, float& value) { return ParseRealT(text, value); }

}  // namespace Zeplibhelper400::detail
