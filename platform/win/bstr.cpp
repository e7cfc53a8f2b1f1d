/*
 * Keeps each string in one malloc block: the length in bytes, the characters, then a terminating
 * zero. Callers hold a pointer to the characters, so freeing and measuring step back to the
 * prefix.
 */
#include "win/oleauto.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr std::size_t kPrefixBytes = sizeof(uint32_t);

uint32_t* PrefixOf(BSTR text) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefixBytes); }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The length prefix counts bytes in 32 bits.
  if (length > (std::numeric_limits<uint32_t>::max() - kPrefixBytes) / sizeof(OLECHAR) - 1) return nullptr;
  std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
  // With 2-byte characters, a length of 3 takes 4 + 6 + 2 = 12 bytes, and the prefix holds 6.
  void* block = std::malloc(kPrefixBytes + bytes + sizeof(OLECHAR));
  if (!block) return nullptr;
  auto* prefix = static_cast<uint32_t*>(block);
  *prefix = static_cast<uint32_t>(bytes);
  BSTR result = reinterpret_cast<BSTR>(static_cast<char*>(block) + kPrefixBytes);
  if (text)
    std::memcpy(result, text, bytes);
  else
    std::memset(result, 0, bytes);
  // The prefix does not count this terminator.
  result[length] = 0;
  return result;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  // The count stops at the first zero; text with embedded zeros needs SysAllocStringLen.
  std::size_t length = std::char_traits<OLECHAR>::length(text);
  if (length > std::numeric_limits<UINT>::max()) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

void SysFreeString(BSTR text) {
  if (text) std::free(PrefixOf(text));
}

UINT SysStringLen(BSTR text) { return text ? *PrefixOf(text) / sizeof(OLECHAR) : 0; }
