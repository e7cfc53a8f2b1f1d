#ifndef DUNLIB_NAMEVALUEPAIRS_H
#define DUNLIB_NAMEVALUEPAIRS_H

// CNameValuePairs: the escape form of names and values inside the "&name=value"
// texts of property bags.
//
// Every encoder writes 7-bit ASCII: letters, digits and - _ . ! ~ * ' ( ) stand
// for themselves; every other character is written as its UTF-8 bytes, each as
// "%" and two upper-case hex digits ("a b&c" -> "a%20b%26c", U+00E9 -> "%C3%A9").
// The output therefore never holds "&", "=", ",", "{", "}", "%" unescaped,
// white space, a control character or NUL. An unpaired surrogate is written as
// the three-byte form of its value, so any UTF-16 text comes back unchanged.
// The three encoders write the same escapes; they differ only in their target.
//
// URLStrDecode inverts them exactly. Only "%" is special to it: any other
// 7-bit character stands for itself. It fails (false, empty result) on a "%"
// without two hex digits, on a byte above 0x7F and on escapes that do not form
// UTF-8.
//
//   SAsciiString text;
//   CNameValuePairs::URLStrEncodeAppend3(text, u"x=1");   // text == "x%3D1"
//   SWCharString back;
//   CNameValuePairs::URLStrDecode(text, back);            // true, back == u"x=1"

#include <string_view>

#include "dunlib/narrowstring.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class CNameValuePairs {
 public:
  // Appends the encoded text (names and string values of the compact form).
  static void URLStrEncodeAppend3(SAsciiString& out, std::u16string_view text);
  // Appends the encoded text (names and string values of the named form).
  static void URLStrEncodeAppend(SAsciiString& out, std::u16string_view text);
  // The encoded text as a wide string (names and values of the wide form).
  static SWCharString URLStrEncode(std::u16string_view text);

  // Decodes `encoded` into `text`; false (text empty) when it is malformed.
  static bool URLStrDecode(std::string_view encoded, SWCharString& text);
};

}  // namespace Dunlib400

#endif
