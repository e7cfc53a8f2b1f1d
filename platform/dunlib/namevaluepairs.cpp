#include "dunlib/namevaluepairs.h"

#include <string>

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool StandsForItself(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

template <class Out>
void Encode(std::u16string_view text, Out& out) {
  std::string bytes;
  Utf16ToWtf8(text, bytes);
  out.reserve(out.size() + bytes.size());
  for (char byte : bytes) {
    unsigned char c = static_cast<unsigned char>(byte);
    if (StandsForItself(c)) {
      out.push_back(static_cast<typename Out::value_type>(c));
      continue;
    }
    out.push_back('%');
    out.push_back(static_cast<typename Out::value_type>(kHexDigits[c >> 4]));
    out.push_back(static_cast<typename Out::value_type>(kHexDigits[c & 0xF]));
  }
}

}  // namespace

void CNameValuePairs::URLStrEncodeAppend3(SAsciiString& out, std::u16string_view text) {
  Encode(text, out.modify());
}

void CNameValuePairs::URLStrEncodeAppend(SAsciiString& out, std::u16string_view text) {
  Encode(text, out.modify());
}

SWCharString CNameValuePairs::URLStrEncode(std::u16string_view text) {
  std::u16string out;
  Encode(text, out);
  return SWCharString(std::move(out));
}

bool CNameValuePairs::URLStrDecode(std::string_view encoded, SWCharString& text) {
  text.clear();
  std::string bytes;
  bytes.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (static_cast<unsigned char>(c) > 0x7F) return false;
    if (c != '%') {
      bytes.push_back(c);
      continue;
    }
    if (encoded.size() - i < 3) return false;
    int high = HexValue(encoded[i + 1]);
    int low = HexValue(encoded[i + 2]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  std::u16string wide;
  if (!Wtf8ToUtf16(bytes, wide)) return false;
  text = SWCharString(std::move(wide));
  return true;
}

}  // namespace Dunlib400
