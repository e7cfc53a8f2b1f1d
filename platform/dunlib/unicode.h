#ifndef DUNLIB_UNICODE_H
#define DUNLIB_UNICODE_H

// UTF-8 <-> UTF-16 <-> UTF-32 transcoding. The narrow code page of this
// platform is UTF-8; every narrow/wide conversion of the library goes here.
// Each function appends to `out` and returns false (leaving `out` partly
// written) when the input is not well formed: invalid or overlong UTF-8,
// unpaired surrogates, code points above U+10FFFF.

#include <string>
#include <string_view>

namespace Dunlib400 {

bool Utf8ToUtf16(std::string_view in, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view in, std::string& out);
bool Utf16ToUtf32(std::u16string_view in, std::u32string& out);
bool Utf32ToUtf16(std::u32string_view in, std::u16string& out);
// For text from outside that must not be refused (arguments, environment):
// each byte that starts no well-formed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16Lossy(std::string_view in);

// The same UTF-8 with one extension, so that any UTF-16 text survives: an
// unpaired surrogate travels as the three-byte form of its value.
void Utf16ToWtf8(std::u16string_view in, std::string& out);
bool Wtf8ToUtf16(std::string_view in, std::u16string& out);

}  // namespace Dunlib400

#endif
