#ifndef ZEPLIBHELPER_WIREOB_ACCESSORS_H
#define ZEPLIBHELPER_WIREOB_ACCESSORS_H

// Shared by the typed accessors of CWireObject.

#include <cstdint>
#include <string_view>

#include <dunlib/narrowstring.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

// A wide text as a bag text; false when a character is outside 7-bit ASCII
// (no bag text has one).
bool NarrowBagText(std::u16string_view wide, Dunlib400::SAsciiString& text);

// "Property Name: <name>[ Property Kind: <kind>] msg: <message>" (kind 0: no kind part).
Dunlib400::SWCharString SetterMessage(int32_t id, std::u16string_view message, int16_t kind);
// Reports SetterMessage as the assertion "false".
void ReportSetter(int32_t id, std::u16string_view message, int16_t kind = 0);

}  // namespace Zeplibhelper400::detail

#endif
