/*
 * Finds each hive's file through the environment, reads it within a size limit and puts new
 * contents in its place by a rename. Load reads the file directly. Modify makes the folder, takes
 * the lock, reads the file afresh, runs the caller's change and writes only if that returns true.
 * Descriptors and the lock are held by objects, so an exception on the way releases them.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "dunlib/logger.h"
#include "dunlib/registryexception.h"
#include "dunlib/registrystore.h"
#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

// 4,194,304 bytes. Reading and writing share the limit, so a write cannot leave a file that the
// next read refuses for its size.
constexpr size_t kMaxFileSize = 4u << 20;

std::mutex g_hookMutex;
std::function<void()> g_beforeReplaceHook;

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
  throw SRegistryException(path, what + ": " + std::strerror(error));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the result; a failed close may mean lost data.
  int close() {
    int r = ::close(fd_);
    // Cleared even if the close failed: the number may already belong to a file opened by another
    // thread, and the destructor must not close that one.
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvText("HOME");
  if (!home.empty()) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // pw_dir points into `buffer`; the returned string is a copy made before the buffer goes away.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  throw SRegistryException("user registry", "no home folder (HOME is unset and the user has none)");
}

// "/etc/zep/registry.json" gives "/etc/zep", "/x" gives "/", and a bare "x" gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void EnsureFolder(const std::string& folder) {
  // Makes each level in turn: "/etc/zep" tries "/etc", then "/etc/zep". Starting at 1 passes over
  // the leading slash, which would give an empty name. EEXIST is also the answer when a plain file
  // has the name, so the stat below settles what is there.
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos != folder.size() && folder[pos] != '/') continue;
    std::string part = folder.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) Fail(part, "cannot create the folder", errno);
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) Fail(folder, "cannot open the folder", errno);
  if (!S_ISDIR(st.st_mode)) throw SRegistryException(folder, "not a folder");
}

// The file's text; nothing when it does not exist.
std::optional<std::string> ReadFile(const std::string& path) {
  // O_NONBLOCK: a FIFO in the file's place must not block the open.
  int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (raw < 0) {
    // Only a missing file counts as an empty hive. Were a refused permission taken the same way,
    // Modify would replace the existing values with almost nothing.
    if (errno == ENOENT) return std::nullopt;
    Fail(path, "cannot open", errno);
  }
  FileDescriptor fd(raw);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) Fail(path, "cannot read", errno);
  if (!S_ISREG(st.st_mode)) throw SRegistryException(path, "not a regular file");
  if (static_cast<uint64_t>(st.st_size) > kMaxFileSize)
    throw SRegistryException(path, "larger than " + std::to_string(kMaxFileSize) + " bytes");
  std::string text;
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(path, "cannot read", errno);
    if (n == 0) return text;
    // Counted again while reading, since the file may have grown after fstat gave its size.
    if (text.size() + static_cast<size_t>(n) > kMaxFileSize)
      throw SRegistryException(path, "larger than " + std::to_string(kMaxFileSize) + " bytes");
    text.append(chunk, static_cast<size_t>(n));
  }
}

RegistryDocument LoadFile(const std::string& path) {
  std::optional<std::string> text = ReadFile(path);
  if (!text) return RegistryDocument();
  std::string reason;
  std::optional<RegistryDocument> doc = RegistryDocument::Parse(*text, reason);
  if (!doc) throw SRegistryException(path, "malformed registry file: " + reason);
  return std::move(*doc);
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part: if 4096 of 10000 bytes are accepted, the next call starts at
    // 4096 with 5904 left.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(path, "cannot write", errno);
    done += static_cast<size_t>(n);
  }
}

void RunBeforeReplaceHook() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    // Copied under the lock and run outside it, so that a hook may itself set or remove the hook.
    hook = g_beforeReplaceHook;
  }
  if (hook) hook();
}

// The hive file as it is before a write: nothing when it does not exist yet.
// A link is refused: the write would replace the link, not what it points to.
std::optional<struct stat> ExistingFile(const std::string& path) {
  struct stat st;
  // lstat describes a link itself; stat would follow it and the test below could not see it.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(path, "cannot read", errno);
  }
  if (S_ISLNK(st.st_mode))
    throw SRegistryException(path, "is a symbolic link; registry files are written only in place of a plain file");
  return st;
}

// A new file gets 0600; a replacement keeps the old file's mode, and its owner
// and group where this process may give them.
void TakeOverAttributes(int fd, const std::optional<struct stat>& old, const std::string& temp) {
  // The owner comes before the mode because a change of owner can clear the set-user-ID and
  // set-group-ID bits. EPERM is accepted: an ordinary user usually may not give files away.
  if (old && ::fchown(fd, old->st_uid, old->st_gid) != 0 && errno != EPERM)
    Fail(temp, "cannot set the owner", errno);
  // The mask drops the file type: 0100640 becomes 0640. fchmod is not narrowed by the umask,
  // unlike the mode given to open.
  const mode_t mode = old ? old->st_mode & 07777 : 0600;
  if (::fchmod(fd, mode) != 0) Fail(temp, "cannot set the mode", errno);
}

// Replaces `path` by a file holding `text`; the old file stays whole until the rename.
void ReplaceFile(const std::string& path, const std::string& text) {
  if (text.size() > kMaxFileSize)
    throw SRegistryException(path, "the new contents would be larger than " + std::to_string(kMaxFileSize) +
                                       " bytes; the file is left as it was");
  const std::optional<struct stat> old = ExistingFile(path);
  // One fixed name is enough because Modify calls this under the hive's lock.
  const std::string temp = path + ".tmp";
  try {
    ::unlink(temp.c_str());  // a crashed writer's leftover
    // O_EXCL fails if anything, even a link, has taken the name since the unlink, so the text goes
    // only into a file created here.
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) Fail(temp, "cannot create", errno);
    WriteAll(fd.get(), text, temp);
    TakeOverAttributes(fd.get(), old, temp);
    // Flushed before the rename; otherwise a system crash could leave the hive's name on a file
    // whose contents never reached the disk.
    if (::fsync(fd.get()) != 0) Fail(temp, "cannot flush", errno);
    if (fd.close() != 0) Fail(temp, "cannot close", errno);
    // A hook that throws ends in the handler below: the temporary file is removed and the hive
    // file stays as it was.
    RunBeforeReplaceHook();
    if (::rename(temp.c_str(), path.c_str()) != 0) Fail(path, "cannot replace", errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  // Failures are ignored here: the new contents are in place, and an exception would tell the
  // caller that nothing was stored.
  FileDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());  // the rename is done; this only hastens it to disk
}

// Locks a file of its own because each write replaces the hive file, and a lock on the replaced
// one would not stop the next writer. Every instance opens the file anew, so flock also keeps
// threads of one process apart. The lock file is left in place afterwards.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_.get() < 0) Fail(path, "cannot open the lock file", errno);
    while (::flock(fd_.get(), LOCK_EX) != 0)
      if (errno != EINTR) Fail(path, "cannot lock", errno);
  }  // the lock ends when the descriptor is closed

 private:
  FileDescriptor fd_;
};

constexpr int32_t kEventCategorySettings = 29;
constexpr uint32_t kEventNoRegistryFolder = 35735;  // %1 the folder

// A misspelt ZEP_REGISTRY_DIR would silently give every default: one warning
// per folder that does not exist.
void WarnOfMissingFolder() {
  const std::string dir = EnvText("ZEP_REGISTRY_DIR");
  struct stat st;
  // Other errors, such as a refused permission, give no warning here; reading the file reports
  // them.
  if (dir.empty() || ::stat(dir.c_str(), &st) == 0 || errno != ENOENT) return;
  static std::mutex mutex;
  static std::set<std::string> reported;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!reported.insert(dir).second) return;
  }
  SLogVisible(1, kEventCategorySettings, kEventNoRegistryFolder, SWCharString(Utf8ToUtf16Lossy(dir)));
}

class FileRegistryStore : public SRegistryStore {
 public:
  RegistryDocument Load(SRegistryHive hive) override {
    WarnOfMissingFolder();
    return LoadFile(SRegistry::FilePath(hive));
  }

  void Modify(SRegistryHive hive, const std::function<bool(RegistryDocument&)>& change) override {
    const std::string path = SRegistry::FilePath(hive);
    // The order matters: the lock file lives in this folder, and the hive is read only once the
    // lock is held, so no other writer's change is lost. `change` runs under the lock too; a
    // Modify of the same hive from inside it would wait forever.
    EnsureFolder(FolderOf(path));
    FileLock lock(path + ".lock");
    RegistryDocument doc = LoadFile(path);
    if (change(doc)) ReplaceFile(path, doc.Serialize());
  }
};

}  // namespace

std::shared_ptr<SRegistryStore> MakeFileRegistryStore() { return std::make_shared<FileRegistryStore>(); }

std::string SRegistry::FilePath(SRegistryHive hive) {
  std::string dir = EnvText("ZEP_REGISTRY_DIR");
  if (!dir.empty()) return dir + (hive == SRegistryHive::Machine ? "/machine.json" : "/user.json");
  if (hive == SRegistryHive::Machine) return "/etc/zep/registry.json";
  std::string config = EnvText("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored like an unset one. The home folder is looked up only
  // here, so its exception cannot hit the machine hive or a set ZEP_REGISTRY_DIR.
  if (config.empty() || config[0] != '/') config = HomeFolder() + "/.config";
  return config + "/zep/registry.json";
}

void SRegistry::SetBeforeReplaceHookForTesting(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_beforeReplaceHook = std::move(hook);
}

}  // namespace Dunlib400
