#ifndef ZEPLIBHELPER_PROPSELECT_H
#define ZEPLIBHELPER_PROPSELECT_H

// The selection of properties by one flag bit (CWireObject::EnumPropOptions).

#include <cstdint>

#include <zeplibhelper/wireob.h>

#include "../assertreport.h"

namespace Zeplibhelper400::detail {

// Bit `option` of flags; an option outside 16..31 is reported and taken modulo 32.
inline bool PropBitSet(uint32_t flags, CWireObject::EnumPropOptions option) {
  const int bit = static_cast<int>(option);
  if (bit < 16 || bit >= 32) ZEP_REPORT_ASSERTION("bit >= STARTBIT_PROPFLAGS && bit < 32");
  return ((flags >> (static_cast<unsigned>(bit) & 31u)) & 1u) != 0;
}

}  // namespace Zeplibhelper400::detail

#endif
