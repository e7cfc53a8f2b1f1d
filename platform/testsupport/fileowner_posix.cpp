/*
 * Wraps ownership and FIFO system calls so that a refusal becomes an exception with the path and
 * the errno text.
 */
#include "testsupport/fileowner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ZepTest {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

// The effective id, because that is the one new files are owned by.
int CurrentUser() { return static_cast<int>(::geteuid()); }

bool RunsAsRoot() { return ::geteuid() == 0; }

int OwnerOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) Fail("cannot look at", path);
  return static_cast<int>(st.st_uid);
}

void ChangeOwner(const std::string& path, int uid, int gid) {
  // lchown changes a link itself, matching the lstat in OwnerOf.
  if (::lchown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)) != 0)
    Fail("cannot change the owner of", path);
}

void MakeFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) Fail("cannot make the FIFO", path);
}

}  // namespace ZepTest
