/*
 * Copies UTF-16 or 7-bit text into newly allocated, zero-terminated ORB wide strings that the
 * caller then owns.
 */
#include "wiretext.h"

#include <dunlib/szepstring.h>

namespace Zeplibhelper400::detail {

CORBA::WChar* NewWireText(std::u16string_view text) {
  CORBA::WChar* wire = CORBA::wstring_alloc(static_cast<CORBA::ULong>(text.size()));
  Dunlib400::SZEPString::CopyToWire(text, wire);
  wire[text.size()] = 0;
  return wire;
}

CORBA::WChar* NewWireText(std::string_view ascii) {
  CORBA::WChar* wire = CORBA::wstring_alloc(static_cast<CORBA::ULong>(ascii.size()));
  // Going through unsigned char keeps a byte above 127 from widening to a negative value.
  for (std::size_t i = 0; i < ascii.size(); ++i) wire[i] = static_cast<unsigned char>(ascii[i]);
  wire[ascii.size()] = 0;
  return wire;
}

}  // namespace Zeplibhelper400::detail
