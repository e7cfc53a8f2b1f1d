/*
 * Translates between property ids or flag words and the short fields that stand for them in bag
 * texts. The two exported Put functions write into a caller's PendingText, and their Append twins
 * wrap a plain string in one and flush it, so both give the same characters. The Parse functions
 * reverse this and answer nullopt for a bad digit, an overlong field or a name without an id.
 * Numeric ids come from bits alone; names depend on CWireObject's lookup.
 */
#include "bagtextcodec.h"

#include <array>

#include <dunlib/namevaluepairs.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400::detail {

using Dunlib400::CNameValuePairs;
using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

constexpr uint32_t kIdMask = 0x1FFFFFFF;
// A masked id is a prefix in bits 24 to 28 over a 24-bit number: 0x02000041 is prefix 2, number
// 65. From prefix 16 on, ids are written by name.
constexpr uint32_t kNumberedFirst = 0x01000000;
constexpr uint32_t kDynamicFirst = 0x10000000;
constexpr uint32_t kNumberMask = 0x00FFFFFF;
constexpr int kPrefixShift = 24;
constexpr std::size_t kMaxNumberDigits = 4;
constexpr std::size_t kMaxFlagDigits = 5;

char Digit(uint32_t value) { return kBase64Digits[value & 0x3F]; }

// Puts the number's digits, most significant first, without leading zeros.
void PutNumberDigits(PendingText& text, uint32_t number) {
  // Each digit holds six bits, so 65 gives "11" (1 * 64 + 1). Zero gives no digits: the shift
  // starts at -6 and the loop does not run.
  const int count = number >= (1u << 18) ? 4 : number >= (1u << 12) ? 3 : number >= (1u << 6) ? 2 : number ? 1 : 0;
  char* end = text.room(kMaxNumberDigits);
  for (int shift = 6 * (count - 1); shift >= 0; shift -= 6) *end++ = Digit(number >> shift);
  text.commit(end);
}

// An empty view reads as 0, matching the writer: id 0x01000000 is just ".".
std::optional<uint32_t> ParseNumberDigits(std::string_view digits) {
  if (digits.size() > kMaxNumberDigits) return std::nullopt;
  uint32_t number = 0;
  for (char c : digits) {
    std::optional<uint32_t> value = Base64DigitValue(c);
    if (!value) return std::nullopt;
    number = (number << 6) | *value;
  }
  return number;
}

std::optional<int32_t> LookupEncodedName(std::string_view encoded) {
  SWCharString name;
  if (encoded.empty() || !CNameValuePairs::URLStrDecode(encoded, name) || name.isEmpty()) return std::nullopt;
  int32_t id = CWireObject::LookupProperty(SWCharStringCI(name));
  if (id == 0) return std::nullopt;
  return id;
}

bool NameOf(int32_t id, SWCharStringCI& name) { return CWireObject::LookupProperty(id, name) && !name.isEmpty(); }

}  // namespace

void PutFlagsField(PendingText& text, uint32_t word) {
  const uint32_t d1 = word >> 26, d2 = (word >> 20) & 0x3F, d3 = (word >> 14) & 0x3F;
  const uint32_t d4 = (word >> 6) & 0x3F, d5 = word & 0x3F;
  char* field = text.room(1 + kMaxFlagDigits);
  *field++ = ',';
  *field++ = Digit(d1);
  // A middle digit is left out only if the later ones up to d4 are zero too, because the reader
  // infers positions from the length. 0x4000 gives ",0010" and 0x08000000 gives ",20".
  if (d4 != 0 || d3 != 0 || d2 != 0) *field++ = Digit(d2);
  if (d4 != 0 || d3 != 0) *field++ = Digit(d3);
  if (d4 != 0) *field++ = Digit(d4);
  *field++ = Digit(d5);
  text.commit(field);
}

void AppendFlagsField(SAsciiString& text, uint32_t word) {
  PendingText pending(text);
  PutFlagsField(pending, word);
  pending.flush();
}

std::optional<uint32_t> ParseFlagsField(std::string_view digits) noexcept {
  // The shift of each leading digit by field length; the last digit is never shifted.
  static constexpr std::array<std::array<int, 4>, kMaxFlagDigits + 1> kShifts = {{
      {}, {26}, {26}, {26, 20}, {26, 20, 14}, {26, 20, 14, 6}}};
  const std::size_t n = digits.size();
  if (n > kMaxFlagDigits) return std::nullopt;
  uint32_t word = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<uint32_t> value = Base64DigitValue(digits[i]);
    if (!value) return std::nullopt;
    // The last digit holds the low six bits, but a lone digit is the top one: "2" reads as 2 <<
    // 26, like "20".
    const bool last = i + 1 == n && n > 1;
    word |= last ? *value : *value << kShifts[n][i];
  }
  return word;
}

bool PutPropertyIdField(PendingText& text, int32_t id) {
  const uint32_t m = static_cast<uint32_t>(id) & kIdMask;
  if (m == 0) return false;
  if (m >= kDynamicFirst) {
    SWCharStringCI name;
    if (!NameOf(id, name)) return false;
    text.put('_');
    // The flush must come first, or the pending "_" and earlier fields would land behind the name.
    CNameValuePairs::URLStrEncodeAppend3(text.flush(), name.view());
    return true;
  }
  if (m >= kNumberedFirst) {
    const uint32_t prefix = m >> kPrefixShift;
    if (prefix == 1) {
      text.put('.');
    } else {
      // Plain numbers have no leading zeros, which frees "0" to mark a prefix: 0x02000041 becomes
      // "0211".
      text.put('0');
      text.put(Digit(prefix));
    }
  }
  PutNumberDigits(text, m & kNumberMask);
  return true;
}

bool AppendPropertyIdField(SAsciiString& text, int32_t id) {
  PendingText pending(text);
  const bool written = PutPropertyIdField(pending, id);
  pending.flush();
  return written;
}

bool AppendPropertyNameField(SAsciiString& text, int32_t id) {
  SWCharStringCI name;
  if ((static_cast<uint32_t>(id) & kIdMask) == 0 || !NameOf(id, name)) return false;
  CNameValuePairs::URLStrEncodeAppend(text, name.view());
  return true;
}

bool NarrowBagText(std::u16string_view wide, SAsciiString& text) {
  std::string& out = text.modify();
  out.reserve(wide.size());
  for (char16_t c : wide) {
    if (c > 0x7F) return false;
    out += static_cast<char>(c);
  }
  return true;
}

std::optional<int32_t> ParsePropertyIdField(std::string_view field, int textVersion) {
  if (textVersion < 3) return LookupEncodedName(field);
  if (field.empty()) return std::nullopt;
  std::optional<uint32_t> number;
  uint32_t prefix = 0;
  switch (field.front()) {
    case '_':
      return LookupEncodedName(field.substr(1));
    case '.':
      prefix = 1;
      number = ParseNumberDigits(field.substr(1));
      break;
    case '0': {
      if (field.size() < 2) return std::nullopt;
      std::optional<uint32_t> index = Base64DigitValue(field[1]);
      // The upper bound is 16, so a dynamic id can be read only by its name.
      if (!index || *index == 0 || *index >= (kDynamicFirst >> kPrefixShift)) return std::nullopt;
      prefix = *index;
      number = ParseNumberDigits(field.substr(2));
      break;
    }
    default:
      number = ParseNumberDigits(field);
  }
  if (!number) return std::nullopt;
  return static_cast<int32_t>((prefix << kPrefixShift) | *number);
}

}  // namespace Zeplibhelper400::detail
