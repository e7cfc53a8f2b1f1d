#ifndef DUNLIB_NATIVEPATH_H
#define DUNLIB_NATIVEPATH_H

// Private to the file sources: the UTF-8 form of a path for the OS.

#include <cerrno>
#include <string>

#include "dunlib/swcharstring.h"

namespace Dunlib400::detail {

// Throws Exception(EINVAL, operation, path) for an empty path, one without a
// UTF-8 form, or one with a NUL inside.
template <class Exception>
std::string NativePath(const SWCharString& path, const char16_t* operation) {
  std::string narrow;
  if (path.isEmpty() || !path.copyTo(narrow) || narrow.find('\0') != std::string::npos)
    throw Exception(EINVAL, operation, path);
  return narrow;
}

}  // namespace Dunlib400::detail

#endif
