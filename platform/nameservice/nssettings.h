#ifndef NAMESERVICE_NSSETTINGS_H
#define NAMESERVICE_NSSETTINGS_H

// Private: the library's time-outs, read from the environment at each call
// (ZEP_NS_CALL_TIMEOUT_MS, default 10000; ZEP_NS_CHECK_TIMEOUT_MS, default
// 2000). A value that is not 1 to 3600000 decimal milliseconds keeps the default.

#include <cstdint>

namespace Zepnameservice {

uint32_t CallTimeoutMs();
uint32_t CheckTimeoutMs();

}  // namespace Zepnameservice

#endif
