#include "dunlib/szepstring.h"

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// out[0 .. units.size()) = `units` with each unpaired surrogate and each
// value above U+FFFF replaced; a well-formed text comes through unit for unit.
template <class Unit>
bool AllPlainUnits(std::basic_string_view<Unit> units) noexcept {
  bool plain = true;
  for (Unit unit : units) {
    const auto c = static_cast<char32_t>(unit);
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
