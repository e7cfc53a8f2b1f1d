#ifndef DUNLIB_SZEPSTRING_H
#define DUNLIB_SZEPSTRING_H

// SZEPString: a text in the forms the ORB's wire types take. The ORB's only
// wide code set is UTF-16: every CORBA::WChar it takes or hands over holds one
// UTF-16 code unit, although wchar_t is 32 bits wide here. Its narrow strings
// are UTF-8. The library's interfaces hold UTF-16 SWCharString: every
// crossing between them goes through this class.
//
//   SZEPString wire(name);                 // SWCharString -> wire forms
//   any <<= wire.wchar();                   // CORBA wstring (the Any copies)
//   SWCharString back = SZEPString::FromWire(wstr);
//
// The wide crossing copies code units one for one, so a surrogate pair
// crosses whole and a well-formed text arrives exactly. U+FFFD takes the
// place of a malformed unit only: an unpaired surrogate (both ways and in the
// narrow form) and, from the ORB's side, a wchar_t above U+FFFF, which is no
// UTF-16 code unit. Texts are never refused nor cut, and keep their length in
// units.
//
// The wide form is made at construction, the narrow one at its first use.
// One object is not to be used from two threads at once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SZEPString {
 public:
  explicit SZEPString(std::u16string_view text);
  explicit SZEPString(const SWCharString& text) : SZEPString(text.view()) {}

  // Valid while this object lives.
  const wchar_t* wchar() const noexcept { return wide_.c_str(); }
  const char* narrow() const;

  // The wide form of text written to out[0 .. text.size()), unterminated:
  // for a buffer the ORB has allocated.
  static void CopyToWire(std::u16string_view text, wchar_t* out) noexcept;
  // FromWire's text written to out[0 .. text.size()): for a caller's buffer.
  static void CopyFromWire(std::wstring_view text, char16_t* out) noexcept;

  static SWCharString FromWire(const wchar_t* text);
  static SWCharString FromWire(std::wstring_view text);
  static SWCharString FromNarrowWire(const char* text);

 private:
  std::wstring wide_;
  mutable std::optional<std::string> narrow_;
};

}  // namespace Dunlib400

#endif
