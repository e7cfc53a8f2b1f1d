#ifndef DUNLIB_PROCESSID_H
#define DUNLIB_PROCESSID_H

// GetCurrentProcessId: the id of the calling process.

#include <cstdint>

namespace Dunlib400 {

uint32_t GetCurrentProcessId() noexcept;

}  // namespace Dunlib400

#endif
