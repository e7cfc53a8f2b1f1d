/*
 * Reads a handle's last error through the client library, leaving NS_ERR_COMMUNICATION and an
 * empty text when there is no handle or a capacity of 0.
 */
#include "nslasterror.h"

#include <vector>

namespace Zeplibhelper400::detail {

NSLastError ReadLastError(const NSClientLibrary& ns, NS_Handle handle, uint32_t capacity) {
  NSLastError error;
  if (!handle || capacity == 0) return error;
  std::vector<char16_t> buffer(capacity, u'\0');
  if (ns.GetLastError(handle, &error.code, buffer.data(), capacity)) error.text = Dunlib400::SWCharString(buffer.data());
  return error;
}

}  // namespace Zeplibhelper400::detail
