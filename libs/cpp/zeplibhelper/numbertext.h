#ifndef ZEPLIBHELPER_NUMBERTEXT_H
#define ZEPLIBHELPER_NUMBERTEXT_H

// Locale-free number text of the holders and the name lookup, in UTF-16.
//
//  - DecimalText: plain decimal with "-" for negatives; 0 to 99 come from a
//    cache of shared strings, so these texts cost no allocation.
//  - ParseDigits: a whole text of ASCII digits (no sign, no blank, not empty)
//    whose value does not exceed `limit`.
//  - ParseInteger: a whole decimal text with an optional leading "-" (never
//    for unsigned types) that fits T; the empty text is refused unless
//    `emptyIsZero`.
//  - RealText: the shortest text that reads back as the same value ("0.1",
//    "1e+300", "inf", "nan"); RealTextDigits: the text of printf's "%.<digits>g" without regard to the locale.
//  - ParseReal: decimal or exponent form, "inf" or "nan"; the empty text reads
//    as 0. False, value unchanged, for anything else.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

Dunlib400::SWCharString DecimalText(int64_t value);
std::optional<uint64_t> ParseDigits(std::u16string_view text, uint64_t limit);
bool ParseSignedDecimal(std::u16string_view text, bool& negative, uint64_t& magnitude);

template <class T>
bool ParseInteger(std::u16string_view text, T& value, bool emptyIsZero = false) {
  static_assert(std::is_integral_v<T>, "integer type expected");
  if (text.empty()) {
    if (emptyIsZero) value = 0;
    return emptyIsZero;
  }
  bool negative = false;
  uint64_t magnitude = 0;
  if (!ParseSignedDecimal(text, negative, magnitude)) return false;
  if (negative) {
    if constexpr (std::is_signed_v<T>) {
      constexpr uint64_t lowest = uint64_t{1} + static_cast<uint64_t>(std::numeric_limits<T>::max());
      if (magnitude > lowest) return false;
      value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(0 - magnitude));
      return true;
    }
    return false;
  }
  if (magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
  value = static_cast<T>(magnitude);
  return true;
}

Dunlib400::SWCharString RealText(double value);
Dunlib400::SWCharString RealText(float value);
Dunlib400::SWCharString RealTextDigits(double value, int digits);
bool ParseReal(std::u16string_view text, double& value);
bool ParseReal(std::u16string_view text, float& value);

}  // namespace Zeplibhelper400::detail

#endif
