// host[:port] texts and host matching.

#include <algorithm>
#include <optional>
#include <string>

#include "dunlib/csisocket.h"

namespace Dunlib400 {
namespace {

// Decimal digits only, 0 to 65535.
std::optional<int32_t> ParsePort(std::u16string_view text) {
  // Capping the length at five characters keeps value at 99999 or less, so the int32_t cannot
  // overflow before the range test below. Leading zeros count towards the five: 00080 gives 80,
  // 000080 is refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (value > 65535) return std::nullopt;
  return value;
}

// Outcome of one parse. host is a view into the parsed text, so it is usable only while that text
// lives. port is -1 when the text names none; on failure host is empty and port is -1.
struct Split {
  int32_t result;
  std::u16string_view host;
  int32_t port;
};

Split SplitBracketed(std::u16string_view text) {
  std::u16string_view::size_type close = text.find(u']');
  if (close == std::u16string_view::npos) return {CSISocket::SPLIT_BAD_NAME, {}, -1};
  // For [::1]:80, close is 4, so host is the three characters ::1 and rest below is :80.
  std::u16string_view host = text.substr(1, close - 1);
  if (!CSISocket::isValidIPv6AddrString(SWCharString(host))) return {CSISocket::SPLIT_BAD_NAME, {}, -1};
  std::u16string_view rest = text.substr(close + 1);
  if (rest.empty()) return {CSISocket::SPLIT_OK, host, -1};
  if (rest.front() != u':') return {CSISocket::SPLIT_BAD_NAME, {}, -1};
  std::optional<int32_t> port = ParsePort(rest.substr(1));
  // An empty port is a port error, so [::1]: gives SPLIT_BAD_PORT, while [::1]80 fails the colon
  // test above with SPLIT_BAD_NAME.
  if (!port) return {CSISocket::SPLIT_BAD_PORT, {}, -1};
  return {CSISocket::SPLIT_OK, host, *port};
}

Split SplitText(std::u16string_view text) {
  if (text.empty()) return {CSISocket::SPLIT_BAD_NAME, {}, -1};
  if (text.front() == u'[') return SplitBracketed(text);
  std::u16string_view::size_type colon = text.find(u':');
  if (colon == std::u16string_view::npos) return {CSISocket::SPLIT_OK, text, -1};
  if (text.find(u':', colon + 1) != std::u16string_view::npos) {
    // Two or more colons: only a bare IPv6 literal, which carries no port.
    if (CSISocket::isValidIPv6AddrString(SWCharString(text))) return {CSISocket::SPLIT_OK, text, -1};
    return {CSISocket::SPLIT_BAD_NAME, {}, -1};
  }
  // This test has to follow the two-colon case, because ::1 also starts with a colon and is a
  // valid host. What is left here is text such as :80, which has no host.
  if (colon == 0) return {CSISocket::SPLIT_BAD_NAME, {}, -1};
  std::optional<int32_t> port = ParsePort(text.substr(colon + 1));
  if (!port) return {CSISocket::SPLIT_BAD_PORT, {}, -1};
  return {CSISocket::SPLIT_OK, text.substr(0, colon), *port};
}

// "srv" is the short name of "srv.example.com".
bool IsShortNameOf(const SWCharString& shortName, const SWCharString& longName) {
  if (shortName.find(u'.') != SWCharString::npos || CSISocket::isValidIPAddrString(shortName)) return false;
  // The length test comes first so that the index stays in range, and it also demands at least one
  // character after the dot: srv. is not a long form of srv.
  return longName.length() > shortName.length() + 1 && longName[shortName.length()] == u'.' &&
         CompareNoCase(longName.view().substr(0, shortName.length()), shortName.view()) == 0;
}

}  // namespace

int32_t CSISocket::splitNamePortDetailed(const SWCharString& text, SWCharString& host, int32_t& port) {
  Split split = SplitText(text.view());
  // host and port are written only on SPLIT_OK; on a bad name or port the caller keeps its old
  // values.
  if (split.result == SPLIT_OK) {
    host = SWCharString(split.host);
    port = split.port;
  }
  return split.result;
}

bool CSISocket::getnthipstring(int32_t n, SWCharString& address, int32_t family) {
  SWCharString host;
  SIArray<SWCharString> addresses;
  if (n < 0 || !gethostname(host) || !getipaddresses(host, addresses, family)) return false;
  // n counts from 0 over the list that getipaddresses has already freed of duplicates. Past its
  // end the call fails and address stays as it was.
  if (static_cast<size_t>(n) >= addresses.size()) return false;
  address = addresses[static_cast<size_t>(n)];
  return true;
}

SWCharString CSISocket::appendPort(const SWCharString& host, int32_t port) {
  // An IPv6 host needs brackets to keep its own colons apart from the one before the port: ::1
  // with 80 gives [::1]:80. A host that already starts with a bracket is not wrapped again.
  const bool bracket = !host.startsWith(u"[") && isValidIPv6AddrString(host);
  SWCharString text;
  if (bracket) text += u'[';
  text += host.view();
  if (bracket) text += u']';
  text += u':';
  std::string digits = std::to_string(port);
  text += SWCharString(std::u16string(digits.begin(), digits.end())).view();
  return text;
}

bool CSISocket::matchhosts(const SWCharString& first, const SWCharString& second, int32_t defaultPort,
                           bool* possibleMatch) {
  SWCharString host1, host2;
  int32_t port1 = -1, port2 = -1;
  if (!splitNamePort(first, host1, port1) || !splitNamePort(second, host2, port2))
    return first.equalsNoCase(second.view());
  // Ports are compared before any look-up, so different ports cost no resolver call. With
  // defaultPort 80, srv and srv:80 agree here.
  if ((port1 < 0 ? defaultPort : port1) != (port2 < 0 ? defaultPort : port2)) return false;
  if (host1.equalsNoCase(host2.view())) return true;

  SIArray<SWCharString> addresses1, addresses2;
  bool resolved1 = getipaddresses(host1, addresses1);
  bool resolved2 = getipaddresses(host2, addresses2);
  // When both names resolve, one shared address decides the match, and possibleMatch is left
  // untouched.
  if (resolved1 && resolved2) {
    return std::any_of(addresses1.begin(), addresses1.end(), [&](const SWCharString& a) {
      return std::find(addresses2.begin(), addresses2.end(), a) != addresses2.end();
    });
  }
  // Reached only when a look-up failed. The flag is only ever raised here, so the caller must
  // clear it beforehand.
  if (possibleMatch && (IsShortNameOf(host1, host2) || IsShortNameOf(host2, host1))) *possibleMatch = true;
  return false;
}

}  // namespace Dunlib400
