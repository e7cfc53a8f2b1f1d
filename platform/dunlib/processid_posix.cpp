/*
 * Asks getpid on every call, so a forked child gets its own id.
 */
#include "dunlib/processid.h"

#include <unistd.h>

namespace Dunlib400 {

uint32_t GetCurrentProcessId() noexcept { return static_cast<uint32_t>(::getpid()); }

}  // namespace Dunlib400
