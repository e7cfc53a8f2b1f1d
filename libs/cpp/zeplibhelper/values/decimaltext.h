#ifndef ZEPLIBHELPER_DECIMALTEXT_H
#define ZEPLIBHELPER_DECIMALTEXT_H

// Decimal text of an integer, "-" for negatives; 0 to 99 are the utility
// library's cached strings, so these texts cost no allocation.

#include <cstdint>

#include <dunlib/stringconv.h>

namespace Zeplibhelper400::detail {

inline Dunlib400::SWCharString DecimalText(int64_t value) {
  if (value >= 0 && value < 100) return Dunlib400::SWCharStringConv::StringFrom100Number(static_cast<uint32_t>(value));
  return Dunlib400::SWCharStringConv::ToString(value);
}

}  // namespace Zeplibhelper400::detail

#endif
