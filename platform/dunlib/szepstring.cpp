#include "dunlib/szepstring.h"

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// `units` with each unpaired surrogate and each value above U+FFFF replaced;
// a well-formed text comes back unit for unit.
template <class Unit>
std::u16string WellFormedUtf16(std::basic_string_view<Unit> units) {
  std::u16string out(units.size(), kReplacement);
  for (size_t i = 0; i < units.size(); ++i) {
    const auto c = static_cast<char32_t>(units[i]);
    if (c > 0xFFFF) continue;
    if (IsHighSurrogate(c)) {
      if (i + 1 < units.size() && IsLowSurrogate(static_cast<char32_t>(units[i + 1]))) {
        out[i] = static_cast<char16_t>(c);
        out[i + 1] = static_cast<char16_t>(units[i + 1]);
        ++i;
      }
      continue;
    }
    if (!IsLowSurrogate(c)) out[i] = static_cast<char16_t>(c);
  }
  return out;
}

}  // namespace

SZEPString::SZEPString(std::u16string_view text) {
  const std::u16string clean = WellFormedUtf16(text);
  wide_.assign(clean.begin(), clean.end());
  Utf16ToUtf8(clean, narrow_);
}

SWCharString SZEPString::FromWire(const wchar_t* text) { return FromWire(std::wstring_view(text ? text : L"")); }

SWCharString SZEPString::FromWire(std::wstring_view text) { return SWCharString(WellFormedUtf16(text)); }

SWCharString SZEPString::FromNarrowWire(const char* text) {
  SWCharString out;
  if (!out.copyFrom(text)) {
    // Not UTF-8: take each byte as Latin-1 rather than lose the text.
    std::u16string latin;
    for (const char* p = text; *p; ++p) latin.push_back(static_cast<unsigned char>(*p));
    out = SWCharString(std::move(latin));
  }
  return out;
}

}  // namespace Dunlib400
