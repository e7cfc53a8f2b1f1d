#ifndef DUNLIB_CSISOCKET_POSIX_H
#define DUNLIB_CSISOCKET_POSIX_H

// Private to the socket sources: the thread's last error and name resolution.

#include <netdb.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "dunlib/csisocket.h"

namespace Dunlib400::detail {

// Records code as the thread's last socket error; returns it.
int32_t SetSocketError(int32_t code) noexcept;
// Records errno; returns it.
int32_t SetSocketErrorFromErrno() noexcept;

using Clock = std::chrono::steady_clock;
// Milliseconds left until deadline for poll, at least 0.
int RemainingMs(Clock::time_point deadline);
// Now plus seconds (at most a day); now for a value that is not positive.
Clock::time_point DeadlineAfter(double seconds);
bool SetNonBlocking(int fd, bool on);

struct AddrInfoFree {
  void operator()(addrinfo* list) const noexcept { freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoFree>;

// Stream-socket addresses of host for the family (0 any); port 0 when negative.
// Null with the thread's error set on failure (EAI_NODATA and
// EAI_ADDRFAMILY read as ERR_HOST_NOT_FOUND).
AddrInfoList Resolve(const SWCharString& host, int32_t family, int32_t port, int flags = 0);

}  // namespace Dunlib400::detail

#endif
