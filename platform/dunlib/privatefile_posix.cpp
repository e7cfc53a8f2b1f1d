/*
 * Opens the file once, checks its type, owner, mode and size on the open descriptor, then reads it
 * from that same descriptor. Checking the descriptor instead of the path means that the file
 * examined is the file read, even if the path is replaced meanwhile. Every failure sets the error
 * text and returns nothing, and the descriptor closes on each way out.
 */
#include "dunlib/privatefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Dunlib400 {
namespace {

// Owns the descriptor; copying is deleted because two owners would close it twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// An empty answer means the file is accepted. The type is tested first, since st_size is
// meaningful as a content length for regular files.
std::string Refusal(const struct stat& st, std::size_t maxBytes) {
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (st.st_uid != ::geteuid()) return "belongs to another user";
  if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0) return "may be read by its group or by others";
  if (static_cast<std::size_t>(st.st_size) > maxBytes) return "larger than a secret file may be";
  return {};
}

}  // namespace

std::optional<std::string> ReadPrivateFile(const std::string& path, std::size_t maxBytes, std::string& error) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) {
    // With O_NOFOLLOW, open reports a link as the last path component by ELOOP.
    error = path + ": " + (errno == ELOOP ? std::string("is a symbolic link") : std::strerror(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (std::string why = Refusal(st, maxBytes); !why.empty()) {
    error = path + ": " + why;
    return std::nullopt;
  }
  // One byte more than allowed tells a file that grew since fstat.
  std::string text(maxBytes + 1, '\0');
  std::size_t got = 0;
  // A read may return less than asked, so it repeats until end of file or a full buffer; an
  // interrupted read is retried.
  while (got < text.size()) {
    const ssize_t n = ::read(file.get(), &text[got], text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // With a maxBytes of 4096 the buffer holds 4097: 4096 bytes pass, a 4097th is refused.
  if (got > maxBytes) {
    error = path + ": larger than a secret file may be";
    return std::nullopt;
  }
  text.resize(got);
  return text;
}

}  // namespace Dunlib400
