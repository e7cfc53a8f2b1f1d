#ifndef ZEPLIBHELPER_SERVERFACTORY_NSLASTERROR_H
#define ZEPLIBHELPER_SERVERFACTORY_NSLASTERROR_H

// The last failure of a name-service handle (NS_GetLastError) as a value.

#include <cstdint>

#include <cosnaming/nsclientlibrary.h>

namespace Zeplibhelper400::detail {

struct NSLastError {
  NS_ErrorCode code = NS_ERR_COMMUNICATION;
  Dunlib400::SWCharString text;
};

// capacity: characters read, terminator included. A null handle reads nothing.
NSLastError ReadLastError(const NSClientLibrary& ns, NS_Handle handle, uint32_t capacity = 1024);

}  // namespace Zeplibhelper400::detail

#endif
