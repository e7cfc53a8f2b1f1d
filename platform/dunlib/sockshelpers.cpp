/*
 * Packs texts into "%XX"-quoted items and joined name-server URIs, and takes them apart again.
 * Quote serves both formats, escaping "%" and the one separator it is given, while
 * UnquoteForRegistry decodes any "%XX" and so undoes either form.
 */
#include "dunlib/sockshelpers.h"

#include <string>

namespace Dunlib400 {

namespace {

// Gives -1 for a non-digit. Lower-case digits must stay accepted because CMSListToLower turns
// "%3B" into "%3b".
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

constexpr char16_t kRouteSeparator = u'|';

// '%' and `special` as "%" and two upper-case hex digits.
SWCharString Quote(std::u16string_view item, char16_t special) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string quoted;
  quoted.reserve(item.length());
  for (char16_t c : item) {
    if (c == u'%' || c == special) {
      quoted += u'%';
      // Two digits suffice only while `special` is below 0x100; a larger one would index past
      // kHex.
      quoted += kHex[c >> 4];
      quoted += kHex[c & 0xF];
    } else {
      quoted += c;
    }
  }
  return SWCharString(std::move(quoted));
}

}  // namespace

SWCharString SocksHelpers::QuoteForRegistry(const SWCharString& item) { return Quote(item.view(), u';'); }

SWCharString SocksHelpers::UnquoteForRegistry(const SWCharString& item) {
  const std::u16string_view text = item.view();
  std::u16string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Needs two more characters after the "%": in "a%3" the "%" is copied as it stands.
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

SWCharString SocksHelpers::MakeURI(const SWCharString& socksRoute, const SWCharString& nameServer) {
  SWCharString address = Quote(nameServer.view(), kRouteSeparator);
  // Without a route no separator is written, which is how SplitURI recognises an address alone.
  if (socksRoute.isEmpty()) return address;
  SWCharString uri = Quote(socksRoute.view(), kRouteSeparator);
  uri += kRouteSeparator;
  uri += address.view();
  return uri;
}

// socksRoute must not be the same object as uri, because it is written before the address is read
// from uri.
void SocksHelpers::SplitURI(const SWCharString& uri, SWCharString& socksRoute, SWCharString& nameServer) {
  // Quoting leaves no raw "|" inside either part, so the first one found is the joint.
  const SWCharString::size_type separator = uri.find(kRouteSeparator);
  if (separator == SWCharString::npos) {
    socksRoute.clear();
    nameServer = UnquoteForRegistry(uri);
    return;
  }
  socksRoute = UnquoteForRegistry(uri.left(separator));
  nameServer = UnquoteForRegistry(uri.substr(separator + 1));
}

}  // namespace Dunlib400
