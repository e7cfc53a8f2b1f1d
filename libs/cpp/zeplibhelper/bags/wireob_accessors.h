#ifndef ZEPLIBHELPER_WIREOB_ACCESSORS_H
#define ZEPLIBHELPER_WIREOB_ACCESSORS_H

// Shared by the typed accessors of CWireObject.

#include <cstdint>
#include <string_view>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

// "Property Name: <name>[ Property Kind: <kind>] msg: <message>" (kind 0: no kind part).
Dunlib400::SWCharString SetterMessage(int32_t id, std::u16string_view message, int16_t kind);
// Reports SetterMessage as the assertion "false".
void ReportSetter(int32_t id, std::u16string_view message, int16_t kind = 0);

}  // namespace Zeplibhelper400::detail

#endif
