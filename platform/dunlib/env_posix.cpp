/*
 * Reads and sets environment variables, converting between UTF-16 and UTF-8 outside the mutex
 * where possible and calling the C library under it.
 */
#include <cstdlib>
#include <mutex>
#include <string>

#include "dunlib/env.h"
#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

std::mutex g_envMutex;

bool ToNarrow(std::u16string_view wide, std::string& narrow) {
  return wide.find(u'\0') == std::u16string_view::npos && Utf16ToUtf8(wide, narrow);
}

}  // namespace

SWCharString SEnv::GetEnv(const SWCharString& name) {
  std::string narrow;
  // A name holding "=" can match no variable, so it reads as not set.
  if (name.empty() || !ToNarrow(name.view(), narrow) || narrow.find('=') != std::string::npos) return SWCharString();
  std::lock_guard<std::mutex> lock(g_envMutex);
  const char* value = std::getenv(narrow.c_str());
  // The value is copied while the lock is held, because a later setenv may invalidate the pointer.
  return value ? SWCharString(Utf8ToUtf16Lossy(value)) : SWCharString();
}

bool SEnv::PutEnv(const SWCharString& entry) {
  size_t equals = entry.find(u'=');
  if (equals == 0 || equals == SWCharString::npos) return false;
  std::string name, value;
  // "A=b=c" sets A to "b=c".
  if (!ToNarrow(entry.view().substr(0, equals), name) || !ToNarrow(entry.view().substr(equals + 1), value))
    return false;
  std::lock_guard<std::mutex> lock(g_envMutex);
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

}  // namespace Dunlib400
