#include "dunlib/sockshelpers.h"

#include <string>

namespace Dunlib400 {

namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

SWCharString SocksHelpers::QuoteForRegistry(const SWCharString& item) {
  std::u16string quoted;
  quoted.reserve(item.length());
  for (char16_t c : item.view()) {
    if (c == u'%') {
      quoted += u"%25";
    } else if (c == u';') {
      quoted += u"%3B";
    } else {
      quoted += c;
    }
  }
  return SWCharString(std::move(quoted));
}

SWCharString SocksHelpers::UnquoteForRegistry(const SWCharString& item) {
  const std::u16string_view text = item.view();
  std::u16string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        plain += static_cast<char16_t>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    plain += text[i];
  }
  return SWCharString(std::move(plain));
}

SWCharString SocksHelpers::CMSListToLower(const SWCharString& list) { return list.toLower(); }

}  // namespace Dunlib400
