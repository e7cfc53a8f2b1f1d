/*
 * Turns an environment variable into a bounded number of milliseconds; text that fails the parse
 * gives the caller's fallback, with no error raised.
 */
#include "nssettings.h"

#include <dunlib/env.h>

namespace Zepnameservice {
namespace {

constexpr uint32_t kMaxMs = 3600000;

uint32_t Milliseconds(const char16_t* variable, uint32_t fallback) {
  const Dunlib400::SWCharString text = Dunlib400::SEnv::GetEnv(variable);
  // Seven digits are enough for 3600000, and at most 9999999 the sum below cannot overflow 32
  // bits.
  if (text.isEmpty() || text.length() > 7) return fallback;
  uint32_t value = 0;
  for (char16_t c : text.view()) {
    if (c < u'0' || c > u'9') return fallback;
    value = value * 10 + static_cast<uint32_t>(c - u'0');
  }
  return value >= 1 && value <= kMaxMs ? value : fallback;
}

}  // namespace

uint32_t CallTimeoutMs() { return Milliseconds(u"ZEP_NS_CALL_TIMEOUT_MS", 10000); }
uint32_t CheckTimeoutMs() { return Milliseconds(u"ZEP_NS_CHECK_TIMEOUT_MS", 2000); }

}  // namespace Zepnameservice
