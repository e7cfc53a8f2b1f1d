#ifndef DUNLIB_STRINGCONV_H
#define DUNLIB_STRINGCONV_H

// Decimal number text, locale-free, in the three string types.
//
// SWCharStringConv (wide), SAnsiStringConv and SAsciiStringConv (narrow):
//  - ToString(integer): plain decimal, "-" for negatives ("-32768", "0", "42").
//  - ToString(double, digits): the value rounded to `digits` significant
//    digits, as printf's "%.<digits>g" writes it ("1.5", "1e+20",
//    "1.23457e+06", "inf", "nan"); digits is clamped to 1..17.
//  - FromString(text, value): true and value set only when the whole text is a
//    number that fits the type: integers are decimal with an optional leading
//    "-" (never for unsigned types); reals are decimal or exponent form, "inf"
//    or "nan". No blanks, no "+", no other characters; the empty text is false.
//  - StringFrom100Number(n): ToString(n), for n < 100 from a cache.
//
// StringConvToInteger(text, value, limit): the integer readers of the bag
// texts. As FromString, except that the magnitude must not exceed `limit`
// (for signed types a negative one may be `limit` + 1, so that every value
// written reads back) and that the empty text reads as 0, the zero values the
// compact bag form leaves out.

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "dunlib/narrowstring.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {
namespace detail {

// Whole-text decimal integer; `negativeLimit` 0 refuses a "-".
bool ParseDecimal(std::string_view text, uint64_t positiveLimit, uint64_t negativeLimit,
                  bool& negative, uint64_t& magnitude);
bool ParseDecimal(std::u16string_view text, uint64_t positiveLimit, uint64_t negativeLimit,
                  bool& negative, uint64_t& magnitude);
bool ParseReal(std::string_view text, double& value);
bool ParseReal(std::string_view text, float& value);
bool ParseReal(std::u16string_view text, double& value);
bool ParseReal(std::u16string_view text, float& value);
// Writes the "%.<digits>g" text of value into buf (32 chars); returns its end.
char* FormatReal(double value, int digits, char* buf);

template <class Str>
Str FromAscii(const char* begin, const char* end) {
  if constexpr (std::is_same_v<Str, SWCharString>) {
    return SWCharString(std::u16string(begin, end));
  } else {
    return Str(std::string_view(begin, static_cast<size_t>(end - begin)));
  }
}

template <class T, class View>
bool ToInteger(View text, T& value, uint64_t limit, bool emptyIsZero) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "integer type expected");
  if (text.empty() && emptyIsZero) {
    value = 0;
    return true;
  }
  constexpr uint64_t typeMax = static_cast<uint64_t>(std::numeric_limits<T>::max());
  if (limit > typeMax) limit = typeMax;
  const uint64_t negativeLimit = std::is_signed_v<T> ? limit + 1 : 0;
  bool negative = false;
  uint64_t magnitude = 0;
  if (!ParseDecimal(text, limit, negativeLimit, negative, magnitude)) return false;
  if (negative) {
    // Two's complement: 0 - magnitude wraps to the negative value.
    value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(0 - magnitude));
  } else {
    value = static_cast<T>(magnitude);
  }
  return true;
}

}  // namespace detail

template <class Str>
class BasicStringConv {
 public:
  using View = decltype(std::declval<const Str&>().view());

  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  static Str ToString(T value) {
    char buf[24] = {};
    char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return detail::FromAscii<Str>(buf, end);
  }

  static Str ToString(double value, int digits) {
    char buf[32] = {};
    return detail::FromAscii<Str>(buf, detail::FormatReal(value, digits, buf));
  }

  template <class T>
  static bool FromString(View text, T& value) {
    if constexpr (std::is_floating_point_v<T>) {
      return detail::ParseReal(text, value);
    } else {
      return detail::ToInteger(text, value, std::numeric_limits<uint64_t>::max(), false);
    }
  }

  static Str StringFrom100Number(uint32_t n);
};

using SWCharStringConv = BasicStringConv<SWCharString>;
using SAnsiStringConv = BasicStringConv<SAnsiString>;
using SAsciiStringConv = BasicStringConv<SAsciiString>;

extern template class BasicStringConv<SWCharString>;
extern template class BasicStringConv<SAnsiString>;
extern template class BasicStringConv<SAsciiString>;

template <class T>
bool StringConvToInteger(std::string_view text, T& value, uint64_t limit = std::numeric_limits<T>::max()) {
  return detail::ToInteger(text, value, limit, true);
}

template <class T>
bool StringConvToInteger(std::u16string_view text, T& value, uint64_t limit = std::numeric_limits<T>::max()) {
  return detail::ToInteger(text, value, limit, true);
}

}  // namespace Dunlib400

#endif
