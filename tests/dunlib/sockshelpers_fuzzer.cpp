// The registry quoting of host lists and the name-server URI helpers on any
// texts (one character a byte, 0xFF takes a second byte for a non-ASCII one;
// the first 0x01 byte ends the first text):
//   - a quoted item holds no ";" and unquotes to the item, also lower-cased;
//   - an unquoted text is never longer than the text;
//   - SplitURI undoes MakeURI for the two texts, and a URI split from any text
//     is made again into one that splits into the same two parts.

#include <dunlib/sockshelpers.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using Dunlib400::SocksHelpers;
using Dunlib400::SWCharString;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckSplitsInto(const SWCharString& uri, const SWCharString& route, const SWCharString& nameServer) {
  SWCharString splitRoute(u"stale"), splitNameServer(u"stale");
  SocksHelpers::SplitURI(uri, splitRoute, splitNameServer);
  Check(splitRoute == route && splitNameServer == nameServer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string texts[2];
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 1 && part == 0) {
      part = 1;
      continue;
    }
    texts[part] += data[i] == 0xFF && i + 1 < size ? static_cast<char16_t>(0x100 + data[++i]) : char16_t(data[i]);
  }
  const SWCharString first(texts[0]), second(texts[1]);

  const SWCharString quoted = SocksHelpers::QuoteForRegistry(first);
  Check(quoted.find(u';') == SWCharString::npos);
  Check(SocksHelpers::UnquoteForRegistry(quoted) == first);
  Check(SocksHelpers::UnquoteForRegistry(SocksHelpers::CMSListToLower(quoted)) == first.toLower());
  Check(SocksHelpers::UnquoteForRegistry(first).length() <= first.length());

  CheckSplitsInto(SocksHelpers::MakeURI(first, second), first, second);
  SWCharString route, nameServer;
  SocksHelpers::SplitURI(first, route, nameServer);
  Check(first.find(u'|') != SWCharString::npos || route.isEmpty());
  CheckSplitsInto(SocksHelpers::MakeURI(route, nameServer), route, nameServer);
  return 0;
}
