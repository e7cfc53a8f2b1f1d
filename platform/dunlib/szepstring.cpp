#include "dunlib/szepstring.h"

#include "dunlib/unicode.h"

#include <cstdint>
#include <cstring>

namespace Dunlib400 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// out[0 .. units.size()) = `units` with each unpaired surrogate and each
// value above U+FFFF replaced; a well-formed text comes through unit for unit.
// The lanes of a word of units that are surrogates (D800-DFFF) or beyond
// U+FFFF: non-zero when there is one. A lane is a surrogate when its bits
// from 11 up are those of D800, that is when the lane of `tagged` is zero.
uint64_t MalformedLanes(uint64_t lanes, uint64_t highMask, uint64_t surrogateTag, uint64_t ones, uint64_t tops,
                        uint64_t beyond) noexcept {
  const uint64_t tagged = (lanes & highMask) ^ surrogateTag;
  return ((tagged - ones) & ~tagged & tops) | (lanes & beyond);
}

// A word's worth of units at a time, then one unit at a time.
template <class Unit>
bool AllPlainUnits(std::basic_string_view<Unit> units) noexcept {
  constexpr size_t kPerWord = sizeof(uint64_t) / sizeof(Unit);
  size_t i = 0;
  for (; i + kPerWord <= units.size(); i += kPerWord) {
    uint64_t lanes;
    std::memcpy(&lanes, units.data() + i, sizeof lanes);
    const bool found = sizeof(Unit) == 2
                           ? MalformedLanes(lanes, 0xF800F800F800F800ULL, 0xD800D800D800D800ULL, 0x0001000100010001ULL,
                                            0x8000800080008000ULL, 0)
                           : MalformedLanes(lanes, 0xFFFFF800FFFFF800ULL, 0x0000D8000000D800ULL, 0x0000000100000001ULL,
                                            0x8000000080000000ULL, 0xFFFF0000FFFF0000ULL);
    if (found) return false;
  }
  bool plain = true;
  for (; i < units.size(); ++i) {
    const auto c = static_cast<char32_t>(units[i]);
    plain &= c < 0xD800 || (c > 0xDFFF && c <= 0xFFFF);
  }
  return plain;
}

template <class Unit, class OutUnit>
void CopyWellFormed(std::basic_string_view<Unit> units, OutUnit* out) noexcept {
  if (AllPlainUnits(units)) {
    for (size_t i = 0; i < units.size(); ++i) out[i] = static_cast<OutUnit>(units[i]);
    return;
  }
  for (size_t i = 0; i < units.size(); ++i) {
    const auto c = static_cast<char32_t>(units[i]);
    out[i] = static_cast<OutUnit>(kReplacement);
    if (c > 0xFFFF) continue;
    if (IsHighSurrogate(c)) {
      if (i + 1 < units.size() && IsLowSurrogate(static_cast<char32_t>(units[i + 1]))) {
        out[i] = static_cast<OutUnit>(c);
        out[i + 1] = static_cast<OutUnit>(units[i + 1]);
        ++i;
      }
      continue;
    }
    if (!IsLowSurrogate(c)) out[i] = static_cast<OutUnit>(c);
  }
}

template <class Out, class Unit>
Out WellFormed(std::basic_string_view<Unit> units) {
  Out out(units.size(), typename Out::value_type());
  CopyWellFormed(units, out.data());
  return out;
}

}  // namespace

SZEPString::SZEPString(std::u16string_view text) : wide_(WellFormed<std::wstring>(text)) {}

const char* SZEPString::narrow() const {
  if (!narrow_) {
    // The wide form is well formed: it converts whole.
    const std::u16string units = WellFormed<std::u16string>(std::wstring_view(wide_));
    narrow_.emplace();
    Utf16ToUtf8(units, *narrow_);
  }
  return narrow_->c_str();
}

void SZEPString::CopyToWire(std::u16string_view text, wchar_t* out) noexcept { CopyWellFormed(text, out); }

void SZEPString::CopyFromWire(std::wstring_view text, char16_t* out) noexcept { CopyWellFormed(text, out); }

SWCharString SZEPString::FromWire(const wchar_t* text) { return FromWire(std::wstring_view(text ? text : L"")); }

SWCharString SZEPString::FromWire(std::wstring_view text) { return SWCharString(WellFormed<std::u16string>(text)); }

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
