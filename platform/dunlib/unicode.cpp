/*
 * Transcodes through single code points: a decoder reads one from the input, checks it, and an
 * encoder appends it to the output. The strict and the surrogate-tolerant UTF-8 functions share
 * one decoder and one encoder, told apart by a flag. The lossy conversion is built on the strict
 * one, retrying piece by piece when the whole text is refused.
 */
#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

bool AppendUtf16(char32_t c, std::u16string& out) {
  if (IsSurrogate(c) || c > 0x10FFFF) return false;
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // The 20 bits left after the subtraction are split in halves: U+1F600 gives 0xF600, hence the
    // units D83D and DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
  return true;
}

// Reads one code point starting at in[i]; advances i. A lone surrogate is
// false, or with `loneSurrogates` its own value.
bool NextUtf16(std::u16string_view in, size_t& i, char32_t& c, bool loneSurrogates = false) {
  char16_t u = in[i++];
  c = u;
  if (u < 0xD800 || u > 0xDFFF) return true;
  // A low surrogate with no high one before it, or a high one that ends the text.
  if (u > 0xDBFF || i == in.size()) return loneSurrogates;
  char16_t low = in[i];
  // The unit after a lone high surrogate is not consumed, so the next call reads it as a character
  // of its own.
  if (low < 0xDC00 || low > 0xDFFF) return loneSurrogates;
  ++i;
  c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
  return true;
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// With `loneSurrogates`, a surrogate code point in its three-byte form is one
// UTF-16 unit, except a low one right after a high one (that pair has its own
// four-byte form), so each text has exactly one encoded form.
bool DecodeUtf8(std::string_view in, std::u16string& out, bool loneSurrogates) {
  char32_t previous = 0;
  // Enough for the whole result: no UTF-8 sequence has fewer bytes than its UTF-16 form has units.
  out.reserve(out.size() + in.size());
  for (size_t i = 0; i < in.size();) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out.push_back(b);
      previous = b;
      ++i;
      continue;
    }
    int extra;
    char32_t c;
    char32_t min;
    // min is the smallest value that needs this sequence length; it exposes overlong forms below.
    if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; min = 0x10000; }
    else return false;
    // The lead byte and its extra bytes must all be there: with extra 2, at least 3 bytes must
    // remain.
    if (in.size() - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cont = static_cast<unsigned char>(in[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      c = (c << 6) | (cont & 0x3F);
    }
    // For example C0 80 decodes to 0, below the 0x80 that two bytes start at, and is refused.
    if (c < min) return false;
    if (loneSurrogates && IsSurrogate(c)) {
      // ED A0 BD ED B8 80 would spell the pair D83D DE00, which must come as the four bytes F0 9F
      // 98 80.
      if (IsLowSurrogate(c) && IsHighSurrogate(previous)) return false;
      out.push_back(static_cast<char16_t>(c));
    } else if (!AppendUtf16(c, out)) {
      return false;
    }
    previous = c;
    i += extra + 1;
  }
  return true;
}

bool EncodeUtf8(std::u16string_view in, std::string& out, bool loneSurrogates) {
  out.reserve(out.size() + in.size());
  for (size_t i = 0; i < in.size();) {
    char32_t c;
    if (!NextUtf16(in, i, c, loneSurrogates)) return false;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // U+00E9 becomes C3 A9: the top bits 3 go in the lead byte, the low six bits 0x29 in the
      // next.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

}  // namespace

bool Utf8ToUtf16(std::string_view in, std::u16string& out) { return DecodeUtf8(in, out, false); }
bool Utf16ToUtf8(std::u16string_view in, std::string& out) { return EncodeUtf8(in, out, false); }
bool Wtf8ToUtf16(std::string_view in, std::u16string& out) { return DecodeUtf8(in, out, true); }
// The result can be dropped: with the flag set, NextUtf16 accepts every unit, so encoding cannot
// fail.
void Utf16ToWtf8(std::u16string_view in, std::string& out) { EncodeUtf8(in, out, true); }

bool Utf16ToUtf32(std::u16string_view in, std::u32string& out) {
  out.reserve(out.size() + in.size());
  for (size_t i = 0; i < in.size();) {
    char32_t c;
    if (!NextUtf16(in, i, c)) return false;
    out.push_back(c);
  }
  return true;
}

bool Utf32ToUtf16(std::u32string_view in, std::u16string& out) {
  out.reserve(out.size() + in.size());
  for (char32_t c : in) {
    if (!AppendUtf16(c, out)) return false;
  }
  return true;
}

std::u16string Utf8ToUtf16Lossy(std::string_view in) {
  std::u16string out;
  if (Utf8ToUtf16(in, out)) return out;
  // The failed attempt may have left a converted prefix, which the loop below produces again.
  out.clear();
  for (size_t i = 0; i < in.size();) {
    size_t length = 1;
    // Tries 1 to 4 bytes until one sequence decodes. Failed tries append nothing, because the
    // decoder refuses the first sequence before writing it.
    for (; length <= 4 && i + length <= in.size(); ++length)
      if (Utf8ToUtf16(in.substr(i, length), out)) break;
    // No length worked: one byte is replaced and the scan resumes at the next, so E2 82 41 gives
    // U+FFFD, U+FFFD, "A".
    if (length > 4 || i + length > in.size()) {
      out.push_back(0xFFFD);
      length = 1;
    }
    i += length;
  }
  return out;
}

}  // namespace Dunlib400
