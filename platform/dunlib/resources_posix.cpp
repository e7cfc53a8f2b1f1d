/*
 * Gives the resource manager the bytes of one file, or whether a folder can be used, and reports
 * file-system failures by return value.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dunlib/resources_impl.h"

namespace Dunlib400 {
namespace detail {

FileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string& content) {
  content.clear();
  // Without O_NONBLOCK, opening a pipe that has no writer would block; with it the open returns
  // and S_ISREG refuses the pipe.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Refused;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[8192];
  while (ok) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // Counted while reading, because the file may grow after fstat; exactly maxBytes still passes.
    if (content.size() + static_cast<size_t>(n) > maxBytes) ok = false;
    else content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) content.clear();
  return ok ? FileRead::Done : FileRead::Refused;
}

bool IsReadableFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace detail
}  // namespace Dunlib400
