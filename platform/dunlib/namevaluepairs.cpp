#include "dunlib/namevaluepairs.h"

#include <array>
#include <string>

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The 7-bit characters that stand for themselves in a URL-encoded text.
constexpr std::array<bool, 128> kStandsForItself = [] {
  std::array<bool, 128> table{};
  for (char c = 'a'; c <= 'z'; ++c) table[static_cast<unsigned char>(c)] = true;
  for (char c = 'A'; c <= 'Z'; ++c) table[static_cast<unsigned char>(c)] = true;
  for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = true;
  for (char c : std::string_view("-_.!~*'()")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool StandsForItself(char16_t c) { return c < 0x80 && kStandsForItself[c]; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

template <class Out>
void AppendEscaped(Out& out, unsigned char byte) {
  out.push_back('%');
  out.push_back(static_cast<typename Out::value_type>(kHexDigits[byte >> 4]));
  out.push_back(static_cast<typename Out::value_type>(kHexDigits[byte & 0xF]));
}

// A text of 7-bit characters only, written in one pass: each chunk is
// encoded on the stack and appended in one call. False, nothing written, for a
// text with any other character.
template <class Out>
bool EncodeAscii(std::u16string_view text, Out& out) {
  constexpr std::size_t kChunk = 64;
  typename Out::value_type encoded[3 * kChunk];
  const std::size_t at = out.size();
  for (std::size_t from = 0; from < text.size(); from += kChunk) {
    auto* p = encoded;
    for (char16_t c : text.substr(from, kChunk)) {
      if (c >= 0x80) {
        out.resize(at);
        return false;
      }
      if (kStandsForItself[c]) {
        *p++ = static_cast<typename Out::value_type>(c);
      } else {
        *p++ = '%';
        *p++ = static_cast<typename Out::value_type>(kHexDigits[c >> 4]);
        *p++ = static_cast<typename Out::value_type>(kHexDigits[c & 0xF]);
      }
    }
    out.append(encoded, static_cast<std::size_t>(p - encoded));
  }
  return true;
}

// Straight from UTF-16: characters that stand for themselves are copied,
// other 7-bit characters escaped, and each run of the others escaped byte by
// byte in its WTF-8 form (surrogates are never 7-bit, so a run never splits a
// pair).
template <class Out>
void Encode(std::u16string_view text, Out& out) {
  if (EncodeAscii(text, out)) return;
  out.reserve(out.size() + text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (StandsForItself(text[i])) {
      out.push_back(static_cast<typename Out::value_type>(text[i++]));
      continue;
    }
    if (text[i] < 0x80) {
      AppendEscaped(out, static_cast<unsigned char>(text[i++]));
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] >= 0x80) ++end;
    std::string bytes;
    Utf16ToWtf8(text.substr(i, end - i), bytes);
    for (char byte : bytes) AppendEscaped(out, static_cast<unsigned char>(byte));
    i = end;
  }
}

// The bytes an encoded text stands for, appended to `bytes`; false when it
// is not well formed.
template <class Out>
bool DecodeBytes(std::string_view encoded, Out& bytes) {
  for (size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (static_cast<unsigned char>(c) > 0x7F) return false;
    if (c != '%') {
      bytes.push_back(static_cast<typename Out::value_type>(c));
      continue;
    }
    if (encoded.size() - i < 3) return false;
    int high = HexValue(encoded[i + 1]);
    int low = HexValue(encoded[i + 2]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<typename Out::value_type>(high * 16 + low));
    i += 2;
  }
  return true;
}

// True when every byte the text stands for is 7-bit, so that each byte is
// one UTF-16 unit.
bool DecodesToAscii(std::string_view encoded) {
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (static_cast<unsigned char>(encoded[i]) > 0x7F) return false;
    if (encoded[i] == '%' && i + 1 < encoded.size() && HexValue(encoded[i + 1]) >= 8) return false;
  }
  return true;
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
  std::u16string wide;
  if (DecodesToAscii(encoded)) {
    // 7-bit bytes are their own WTF-8 and UTF-16 form.
    wide.reserve(encoded.size());
    if (!DecodeBytes(encoded, wide)) return false;
  } else {
    std::string bytes;
    bytes.reserve(encoded.size());
    if (!DecodeBytes(encoded, bytes) || !Wtf8ToUtf16(bytes, wide)) return false;
  }
  text = SWCharString(std::move(wide));
  return true;
}

}  // namespace Dunlib400
