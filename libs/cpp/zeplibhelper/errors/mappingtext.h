#ifndef ZEPLIBHELPER_MAPPINGTEXT_H
#define ZEPLIBHELPER_MAPPINGTEXT_H

// Small texts of the failure details.

#include <cstdint>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

// prefix, file, "(", line, ") " - the place of a failure in a detail text.
Dunlib400::SWCharString PositionText(const char* prefix, const char* file, int line);

}  // namespace Zeplibhelper400::detail

#endif
