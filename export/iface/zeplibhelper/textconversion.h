#ifndef ZEPLIBHELPER_TEXTCONVERSION_H
#define ZEPLIBHELPER_TEXTCONVERSION_H

// Narrow (UTF-8) to wide (UTF-16) text and back, for texts that cross between
// the ORB's narrow strings and the library's wide strings, and for traces.
// A text that cannot be converted as a whole becomes the one-character text
// "?"; neither direction throws. A null pointer is the empty text. No state;
// any thread.
//
//   STRACE(0, u"GetIOR: connecting to %1", ToWideString(host));

#include <dunlib/narrowstring.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

Dunlib400::SWCharString ToWideString(const char* narrow);
void ToWideString(const char* narrow, Dunlib400::SWCharString& result);

// `wide` is a zero-terminated UTF-16 text.
Dunlib400::SAnsiString ToAnsiString(const unsigned short* wide);
Dunlib400::SAnsiString ToAnsiString(const char16_t* wide);

}  // namespace Zeplibhelper400

#endif
