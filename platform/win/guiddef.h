/*
 * Defines the 16-byte identifier and its equality, which compares raw bytes. That works because
 * the fields leave no padding (4 + 2 + 2 + 8), so no unset byte can enter the comparison.
 */
#ifndef WIN_GUIDDEF_H
#define WIN_GUIDDEF_H

// GUID, CLSID and IID as the COM interfaces spell them.

#include <cstdint>
#include <cstring>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

using CLSID = GUID;
using IID = GUID;

inline bool IsEqualGUID(const GUID& a, const GUID& b) noexcept { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(const GUID& a, const GUID& b) noexcept { return IsEqualGUID(a, b); }
inline bool operator!=(const GUID& a, const GUID& b) noexcept { return !IsEqualGUID(a, b); }

#endif
