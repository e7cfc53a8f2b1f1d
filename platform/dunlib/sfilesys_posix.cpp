/*
 * Finds the temporary folder and creates unique files below folders that other users may be able
 * to write. FolderWalk splits a path into components and opens them one by one, each relative to
 * the descriptor of the folder before. getUniqueFilename then creates the file through the last
 * descriptor, not through the path text, so renaming a folder already passed cannot redirect it.
 * UniqueFd holds the walk's descriptors, so a throw at any step closes them.
 */
#include "dunlib/sfilesys.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <utility>

#include "nativepath.h"

namespace Dunlib400 {
namespace {

constexpr const char16_t* kUniqueOp = u"getUniqueFilename";
// Links followed, plus retries after a component changed under the walk.
constexpr int kMaxLinkSteps = 40;

std::atomic<int64_t> g_trustedOwnerOverride{-1};

// Owns one descriptor, -1 meaning none; a move leaves -1 behind, so a descriptor has one owner
// that closes it.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  void reset() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

bool TrustedOwner(uid_t owner) {
  int64_t forced = g_trustedOwnerOverride.load(std::memory_order_relaxed);
  // While an override is set, root is not trusted either, unless it is the forced id.
  if (forced >= 0) return static_cast<int64_t>(owner) == forced;
  return owner == ::geteuid() || owner == 0;
}

bool IsDirectory(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The components of a path, in order, after `into`'s current front.
void PushComponents(const std::string& path, std::deque<std::string>& into) {
  // Empty components vanish: "/a//b/" gives a and b. They go in front of what is left, so a link's
  // target is walked before the rest of the path.
  std::deque<std::string> parts;
  std::string::size_type start = 0;
  while (start <= path.size()) {
    std::string::size_type slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  into.insert(into.begin(), parts.begin(), parts.end());
}

UniqueFd OpenDir(int at, const char* name) {
  // O_PATH needs no read permission on the folder itself. With O_DIRECTORY and O_NOFOLLOW, a link
  // under this name makes the open fail instead of being followed.
  return UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Walks to a folder as the header describes; an O_PATH descriptor of it.
class FolderWalk {
 public:
  FolderWalk(const SWCharString& folder, bool create) : folder_(folder), create_(create) {}

  UniqueFd open(const std::string& path) {
    // dir is the folder reached so far, parts what is still to walk. For /tmp/a/b without links,
    // dir starts at / and becomes /tmp, /tmp/a and /tmp/a/b.
    UniqueFd dir = OpenDir(AT_FDCWD, path.front() == '/' ? "/" : ".");
    if (!dir.valid()) fail(errno);
    std::deque<std::string> parts;
    PushComponents(path, parts);
    int stepsLeft = kMaxLinkSteps;
    while (!parts.empty()) {
      std::string part = std::move(parts.front());
      parts.pop_front();
      if (part == ".") continue;
      struct stat parent {};
      if (::fstat(dir.get(), &parent) != 0) fail(errno);
      struct stat entry {};
      if (::fstatat(dir.get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || !create_) fail(errno);
        // EEXIST means that another process made the entry first, which costs a step. Either way
        // the name goes back into parts, so a new entry passes the same checks as one that was
        // there before.
        if (::mkdirat(dir.get(), part.c_str(), 0700) != 0 && (errno != EEXIST || --stepsLeft < 0)) fail(errno);
        parts.push_front(std::move(part));  // look again at what is there now
        continue;
      }
      // Group members, like everyone in /tmp, could rearrange what is in a folder they may write.
      bool shared = (parent.st_mode & (S_IWOTH | S_IWGRP)) != 0;
      if (S_ISLNK(entry.st_mode)) {
        if (!TrustedOwner(entry.st_uid)) fail(EPERM, u"getUniqueFilename (link owned by another user)");
        if (--stepsLeft < 0) fail(ELOOP);
        std::string target = ReadLink(dir.get(), part);
        // An absolute target restarts at the root; a relative one goes on from dir, the folder
        // that holds the link. For a/l/c with l pointing to ../x, parts becomes .., x, c while dir
        // is still a.
        if (target.front() == '/') dir = OpenDir(AT_FDCWD, "/");
        PushComponents(target, parts);
        continue;
      }
      if (!S_ISDIR(entry.st_mode)) fail(ENOTDIR);
      UniqueFd next = OpenDir(dir.get(), part.c_str());
      if (!next.valid()) {
        // Replaced between the look and the open: look again, a bounded number of times.
        if ((errno != ELOOP && errno != ENOTDIR && errno != ENOENT) || --stepsLeft < 0) fail(errno);
        parts.push_front(std::move(part));
        continue;
      }
      struct stat opened {};
      // The owner is taken from the opened descriptor, not from entry, since the name may have
      // passed to another folder between fstatat and openat.
      if (::fstat(next.get(), &opened) != 0) fail(errno);
      if (shared && !TrustedOwner(opened.st_uid))
        fail(EPERM, u"getUniqueFilename (folder owned by another user in a shared folder)");
      dir = std::move(next);
    }
    return dir;
  }

 private:
  std::string ReadLink(int dir, const std::string& name) {
    char buffer[PATH_MAX];
    ssize_t n = ::readlinkat(dir, name.c_str(), buffer, sizeof buffer);
    if (n < 0) fail(errno);
    // A full buffer may mean a target cut short, so it is refused too.
    if (n == 0 || static_cast<size_t>(n) >= sizeof buffer) fail(ENAMETOOLONG);
    return std::string(buffer, static_cast<size_t>(n));
  }

  [[noreturn]] void fail(int code, const char16_t* operation = kUniqueOp) const {
    throw SFileSysException(code, operation, folder_);
  }

  SWCharString folder_;
  bool create_;
};

std::string RandomPart() {
  static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  // sizeof counts the closing zero as well: 37 - 2 = 35 is the last index of the 36 characters.
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  std::string part(12, '0');
  for (char& c : part) c = kAlphabet[pick(engine)];
  return part;
}

std::string CheckedNamePart(const SWCharString& text, const SWCharString& folder) {
  std::string narrow;
  // The length 2 puts the zero byte into the searched set. Such a byte would end the name early at
  // c_str(), and the file made would differ from the path returned.
  if (!text.copyTo(narrow) || narrow.find_first_of(std::string("/\0", 2)) != std::string::npos)
    throw SFileSysException(EINVAL, kUniqueOp, folder);
  return narrow;
}

}  // namespace

SWCharString SFileSys::getTempDirname() {
  const char* fromEnv = std::getenv("TMPDIR");
  std::string folder = fromEnv && fromEnv[0] == '/' && IsDirectory(fromEnv) ? fromEnv : "/tmp";
  if (!IsDirectory(folder.c_str())) throw SFileSysException(ENOENT, u"getTempDirname", SWCharString(u"/tmp"));
  if (folder.back() != '/') folder += '/';
  SWCharString wide;
  if (!wide.copyFrom(folder)) throw SFileSysException(EINVAL, u"getTempDirname", SWCharString(u"$TMPDIR"));
  return wide;
}

SWCharString SFileSys::getUniqueFilename(const SWCharString& folder, const SWCharString& prefix,
                                         const SWCharString& suffix, bool createFolders, int32_t attempts) {
  std::string path = detail::NativePath<SFileSysException>(folder, kUniqueOp);
  std::string head = CheckedNamePart(prefix, folder);
  std::string tail = CheckedNamePart(suffix, folder);
  UniqueFd dir = FolderWalk(folder, createFolders).open(path);
  SWCharString base = folder.endsWith(u"/") ? folder : folder + u"/";

  int error = EEXIST;
  for (int32_t left = attempts > 0 ? attempts : DEFAULT_ATTEMPTS; left > 0; --left) {
    std::string random = RandomPart();
    std::string name = head + random + tail;
    // O_EXCL makes the call fail on a name that exists, links included, so the random part has
    // only to make clashes rare.
    int fd = ::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return base + prefix.view() + std::u16string(random.begin(), random.end()) + suffix.view();
    }
    error = errno;
    // A clash is worth another name; other errors, such as a full disk, end the loop at once.
    if (error != EEXIST) break;
  }
  throw SFileSysException(error, kUniqueOp, folder);
}

void SFileSys::OverrideTrustedOwnerForTesting(int64_t uid) { g_trustedOwnerOverride.store(uid); }

}  // namespace Dunlib400
