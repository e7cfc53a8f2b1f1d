/*
 * Works out one folder per server instance for temporary files and makes unique file names in it.
 * Initialize builds the single object on the first successful call and publishes it through an
 * atomic pointer; GetInstance throws until then. Later Initialize calls return the same object and
 * ignore their arguments. Refused folder names and failed file name creation reach the caller as
 * TemporaryFilesException.
 */
#include <zeplibhelper/temporaryfiles.h>

#include <zeplibhelper/spinlock.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include <dunlib/dirpath.h>
#include <dunlib/logger.h>
#include <dunlib/registry.h>
#include <dunlib/stringconv.h>
#include <dunlib/system.h>

namespace Zeplibhelper400 {

using Dunlib400::SFileSys;
using Dunlib400::SFileSysException;
using Dunlib400::SWCharString;

namespace {

// A server name or instance folder as one folder name: one trailing separator
// is dropped; any other "/", a "..", and "." alone are refused (SFileSysException).
SWCharString FolderName(const SWCharString& name) {
  // Converted first, so the checks below need to look for one kind of separator. "srv/" becomes
  // "srv", while "a/b" and "a..b" are refused.
  SWCharString folder = Dunlib400::ToSlashSeparators(name);
  if (folder.endsWith(u"/")) folder = folder.left(folder.length() - 1);
  if (folder.isEmpty() || folder == u"." || folder.find(u'/') != SWCharString::npos ||
      folder.find(u"..") != SWCharString::npos)
    throw SFileSysException(EINVAL, u"TemporaryFiles::Initialize", name);
  return folder;
}

// A sub-folder path below the server's folder; a ".." component is refused (SFileSysException).
SWCharString SubFolderPath(const SWCharString& subDir) {
  SWCharString path = Dunlib400::StripSlashOffDirBegin(Dunlib400::ToSlashSeparators(subDir));
  std::u16string_view rest = path.view();
  while (!rest.empty()) {
    auto slash = rest.find(u'/');
    // Compares whole components, unlike FolderName: "a/../b" is refused, "a..b/c" passes.
    if (rest.substr(0, slash) == u"..") throw SFileSysException(EINVAL, u"TemporaryFiles::GetUniqueFileName", subDir);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
  }
  return path;
}

SpinLock& CreationLock() {
  // Built on first use, which C++ makes thread-safe and independent of the order of static
  // initialisation across files.
  static SpinLock lock;
  return lock;
}

std::atomic<const TemporaryFiles*> g_instance{nullptr};

// Owns the one instance; at process exit it unpublishes it before it goes.
struct InstanceStorage {
  ~InstanceStorage() { g_instance.store(nullptr, std::memory_order_release); }
  std::optional<TemporaryFiles> instance;
};

}  // namespace

const TemporaryFiles& TemporaryFiles::Initialize(const SWCharString& instanceDir, const SWCharString& serverName) {
  // The acquire load pairs with the release store below: a thread that sees the pointer also sees
  // the finished object, and takes no lock.
  if (const TemporaryFiles* ready = g_instance.load(std::memory_order_acquire)) return *ready;
  SpinLockGuard hold(CreationLock());
  // Another thread may have finished while this one waited for the lock; without this check the
  // object would be rebuilt under references already handed out.
  if (const TemporaryFiles* ready = g_instance.load(std::memory_order_acquire)) return *ready;
  static InstanceStorage storage;
  // If InitializeHelper throws, nothing is published and the next call tries again.
  storage.instance.emplace(InitializeHelper(instanceDir, serverName));
  g_instance.store(&*storage.instance, std::memory_order_release);
  return *storage.instance;
}

const TemporaryFiles& TemporaryFiles::GetInstance() {
  const TemporaryFiles* ready = g_instance.load(std::memory_order_acquire);
  if (!ready) throw TemporaryFilesException();
  return *ready;
}

TemporaryFiles TemporaryFiles::InitializeHelper(SWCharString instanceDir, SWCharString serverName) {
  if (instanceDir.isEmpty())
    instanceDir = Dunlib400::SWCharStringConv::ToString(Dunlib400::CSIProcess::GetCurrentProcessID());
  if (serverName.isEmpty()) {
    serverName = u"localhost";
  } else if (auto colon = serverName.find(u':'); colon != SWCharString::npos) {
    // Just the first colon is replaced: "host:6400" becomes "host_6400".
    serverName.modify()[colon] = u'_';
  }
  SWCharString folders;
  try {
    // With root "/tmp/", an empty server name and process 4711 as the default instance folder, the
    // result is "/tmp/localhost/4711/".
    folders = FolderName(serverName) + u"/" + FolderName(instanceDir) + u"/";
  } catch (const SFileSysException& refused) {
    throw TemporaryFilesException(refused);
  }
  return TemporaryFiles(GetFrameworkRootTempDirectory() + folders);
}

SWCharString TemporaryFiles::GetFrameworkRootTempDirectory() {
  // The first source with a value wins: TempFiles, then the Data folder under QuelmDirectory, then
  // the system's temporary folder. A QuelmDirectory of "/opt/q" gives "/opt/q/Data/".
  SWCharString root = Dunlib400::InstallRootRegistry().ReadValue(u"TempFiles");
  if (root.isEmpty()) {
    SWCharString data = Dunlib400::OptionsRegistry(u"").ReadValue(u"QuelmDirectory");
    if (!data.isEmpty()) {
      root = Dunlib400::AppendSlashToDir(data) + u"Data";
    } else {
      try {
        root = SFileSys::getTempDirname();
      } catch (const SFileSysException& failure) {
        Dunlib400::SAssert(__FILE__, __LINE__, u"SFileSys::getTempDirname()",
                           SWCharString(u"Unable to retrieve Temp directory root from the registry or the OS ") +
                               failure.toString());
      }
    }
  }
  root = Dunlib400::ToSlashSeparators(root);
  // The root ends in "/", an empty one too.
  return root.endsWith(u"/") ? root : root + u"/";
}

SWCharString TemporaryFiles::GetUniqueFileName(const SWCharString& prefix, const SWCharString& suffix,
                                               SWCharString subDir, bool createFolders, int32_t attempts) const {
  try {
    // directory_ ends in "/" and SubFolderPath strips a leading one, so the two join directly.
    // This stays inside the try block so that a refused sub-folder is also turned into
    // TemporaryFilesException.
    SWCharString folder = subDir.isEmpty() ? directory_ : directory_ + SubFolderPath(subDir);
    return SFileSys::getUniqueFilename(folder, prefix, suffix, createFolders, attempts);
  } catch (const SFileSysException& failure) {
    throw TemporaryFilesException(failure);
  }
}

}  // namespace Zeplibhelper400
