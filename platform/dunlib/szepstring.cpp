#include "dunlib/szepstring.h"

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

char32_t Sanitize(char32_t c) { return (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? kReplacement : c; }

}  // namespace

SZEPString::SZEPString(std::u16string_view text) {
  wide_.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    wide_.push_back(static_cast<wchar_t>(Sanitize(c)));
  }
  std::u16string clean;
  Utf32ToUtf16(std::u32string_view(reinterpret_cast<const char32_t*>(wide_.data()), wide_.size()), clean);
  Utf16ToUtf8(clean, narrow_);
}

SWCharString SZEPString::FromWire(const wchar_t* text) { return FromWire(std::wstring_view(text ? text : L"")); }

SWCharString SZEPString::FromWire(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    char32_t c = Sanitize(static_cast<char32_t>(w));
    Utf32ToUtf16(std::u32string_view(&c, 1), out);
  }
  return SWCharString(std::move(out));
}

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
