#ifndef ZEPLIBHELPER_WIRETEXT_H
#define ZEPLIBHELPER_WIRETEXT_H

// Texts written straight into the ORB's own wide strings: one allocation, by
// the ORB's allocator, and one pass over the units (SZEPString::CopyToWire).

#include <string_view>

#include <omniORB4/CORBA.h>

namespace Zeplibhelper400::detail {

// A wide string the ORB may free (CORBA::wstring_free).
CORBA::WChar* NewWireText(std::u16string_view text);
// A 7-bit text (a bag text) as such a wide string.
CORBA::WChar* NewWireText(std::string_view ascii);

// The any holds the text as an unbounded wstring, which it owns.
template <class Text>
void InsertWireText(CORBA::Any& any, Text text) {
  any <<= CORBA::Any::from_wstring(NewWireText(text), 0, 1);
}

}  // namespace Zeplibhelper400::detail

#endif
