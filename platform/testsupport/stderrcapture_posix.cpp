/*
 * Points descriptor 2 at a temporary file and reads that file back on demand. Redirecting the
 * descriptor also catches direct writes that bypass the stderr stream.
 */
#include "testsupport/stderrcapture.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ZepTest {

StandardErrorCapture::StandardErrorCapture() {
  FILE* file = ::tmpfile();
  if (!file) throw std::runtime_error(std::string("no file for standard error: ") + std::strerror(errno));
  // The duplicate keeps the temporary file in existence after fclose.
  file_ = ::dup(::fileno(file));
  ::fclose(file);
  saved_ = ::dup(STDERR_FILENO);
  if (file_ < 0 || saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0)
    throw std::runtime_error(std::string("cannot redirect standard error: ") + std::strerror(errno));
}

StandardErrorCapture::~StandardErrorCapture() {
  ::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  ::close(file_);
}

std::string StandardErrorCapture::Text() const {
  ::fflush(stderr);
  std::string text;
  char chunk[4096];
  for (off_t at = 0;;) {
    // file_ and descriptor 2 share one file offset; pread leaves it alone, so later writes still
    // land at the end.
    ssize_t n = ::pread(file_, chunk, sizeof chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(chunk, static_cast<size_t>(n));
    at += n;
  }
}

}  // namespace ZepTest
