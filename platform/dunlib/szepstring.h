#ifndef DUNLIB_SZEPSTRING_H
#define DUNLIB_SZEPSTRING_H

// SZEPString: a text in the forms the ORB's wire types take. The ORB's wide
// character is wchar_t (UTF-32 here) and its narrow strings are UTF-8, while
// the library's interfaces hold UTF-16 SWCharString: every crossing between
// them goes through this class.
//
//   SZEPString wire(name);                 // SWCharString -> wire forms
//   any <<= wire.wchar();                   // CORBA wstring (the Any copies)
//   SWCharString back = SZEPString::FromWire(wstr);
//
// A code point that has no form on the other side (an unpaired surrogate)
// becomes U+FFFD, so a text from a peer is never refused nor cut.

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
  const char* narrow() const noexcept { return narrow_.c_str(); }

  static SWCharString FromWire(const wchar_t* text);
  static SWCharString FromWire(std::wstring_view text);
  static SWCharString FromNarrowWire(const char* text);

 private:
  std::wstring wide_;
  std::string narrow_;
};

}  // namespace Dunlib400

#endif
