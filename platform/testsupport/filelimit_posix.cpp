/*
 * Reads and sets the soft RLIMIT_NOFILE and probes for the lowest free descriptor.
 */
#include "testsupport/filelimit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ZepTest {

unsigned OpenFileLimit() {
  rlimit limit{};
  return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<unsigned>(limit.rlim_cur) : 0;
}

bool SetOpenFileLimit(unsigned value) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  // The hard limit goes back as read, so the soft limit can be raised again later.
  limit.rlim_cur = value;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

unsigned LowestFreeDescriptor() {
  // open takes the lowest unused number.
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe < 0) return 0;
  ::close(probe);
  return static_cast<unsigned>(probe);
}

}  // namespace ZepTest
