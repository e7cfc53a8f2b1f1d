/*
 * Wraps one POSIX file descriptor; fd_ is -1 whenever nothing is open. Opening first closes what
 * was held, and failed system calls go through fail, which throws with the stored path. The
 * destructor and move assignment close without reporting, so a caller that must know whether
 * closing worked calls close itself.
 */
#include "dunlib/sfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "nativepath.h"

namespace Dunlib400 {
namespace {

int OpenFlags(uint32_t mode) {
  bool read = mode & SFile::READ, write = mode & SFile::WRITE;
  int flags = read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  if (mode & SFile::CREATE) flags |= O_CREAT;
  // POSIX leaves O_EXCL without O_CREAT undefined, so EXCLUSIVE alone is ignored.
  if ((mode & SFile::CREATE) && (mode & SFile::EXCLUSIVE)) flags |= O_EXCL;
  if (mode & SFile::TRUNCATE) flags |= O_TRUNC;
  if (mode & SFile::APPEND) flags |= O_APPEND;
  return flags | O_CLOEXEC | O_NOCTTY;
}

}  // namespace

SFile::SFile(const SWCharString& path, uint32_t mode, uint32_t permissions) { open(path, mode, permissions); }

SFile::~SFile() { closeQuietly(); }

SFile::SFile(SFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

SFile& SFile::operator=(SFile&& other) noexcept {
  if (this != &other) {
    closeQuietly();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

void SFile::open(const SWCharString& path, uint32_t mode, uint32_t permissions) {
  closeQuietly();
  // Stored before the checks below, so that fail can name this path; the object stays closed when
  // one of them throws.
  path_ = path;
  std::string native = detail::NativePath<SFileException>(path, u"open");
  if (!(mode & (READ | WRITE))) fail(EINVAL, u"open");
  int fd = ::open(native.c_str(), OpenFlags(mode), static_cast<mode_t>(permissions & 07777));
  if (fd < 0) fail(errno, u"open");
  fd_ = fd;
}

void SFile::close() {
  if (fd_ < 0) return;
  // Cleared before ::close, so that after a failure the destructor does not close the same number
  // again, which another thread may have got since.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail(errno, u"close");
}

void SFile::closeQuietly() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void SFile::fail(int32_t code, const char16_t* operation) const { throw SFileException(code, operation, path_); }

size_t SFile::read(void* buffer, size_t size) {
  if (fd_ < 0) fail(EBADF, u"read");
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) fail(errno, u"read");
  }
}

void SFile::write(const void* data, size_t size) {
  if (fd_ < 0) fail(EBADF, u"write");
  const char* next = static_cast<const char*>(data);
  // ::write may take fewer bytes than asked: of 10000, 6000 may go first, and the next round then
  // sends the other 4000.
  while (size > 0) {
    ssize_t n = ::write(fd_, next, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, u"write");
    }
    next += n;
    size -= static_cast<size_t>(n);
  }
}

uint64_t SFile::getLength() const {
  struct stat info {};
  if (fd_ < 0) fail(EBADF, u"stat");
  if (::fstat(fd_, &info) != 0) fail(errno, u"stat");
  return static_cast<uint64_t>(info.st_size);
}

SAnsiString SFile::readText(size_t maxBytes) {
  std::string text;
  char chunk[4096];
  for (;;) {
    size_t n = read(chunk, sizeof chunk);
    if (n == 0) break;
    // text.size() never exceeds maxBytes, so the subtraction cannot wrap. With a limit of 5000 and
    // 4096 bytes held, 904 more fit and 905 throw.
    if (n > maxBytes - text.size()) fail(EFBIG, u"read");
    text.append(chunk, n);
  }
  return SAnsiString(std::move(text));
}

}  // namespace Dunlib400
