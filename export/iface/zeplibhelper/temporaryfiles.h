#ifndef ZEPLIBHELPER_TEMPORARYFILES_H
#define ZEPLIBHELPER_TEMPORARYFILES_H

// TemporaryFiles: the process-wide name of this server's temporary folder,
// <root>/<server name>/<instance folder>/, always ending in "/".
//
// The root is the registry value "TempFiles" of InstallRootRegistry, else the
// "Data" folder below "QuelmDirectory" of OptionsRegistry, else the system's
// temporary folder. An empty instance folder is the process id, an empty
// server name "localhost"; the first ":" of a server name becomes "_". A "\"
// in any of these texts is taken as "/". A server name or instance folder
// must be one folder name: one holding "/" (a trailing one aside) or "..", or
// "." alone, is refused with a TemporaryFilesException.
//
// Initialize builds the object once per process (later calls return it and
// ignore their arguments); it touches nothing on disk. Files are made by
// GetUniqueFileName, which creates missing folders with mode 0700 and never
// follows a link that another user planted in the tree.
//
// Thread safety: Initialize may race with itself (a spin lock guards the one
// creation, taking no other lock); GetInstance and the const members may be
// called from any thread.
//
//   const TemporaryFiles& temp = TemporaryFiles::Initialize(u"", u"host:6410");
//   SWCharString path = temp.GetUniqueFileName(u"job", u".tmp", u"spool", true, 0);

#include <cstdint>

#include <zeplibhelper/temporaryfilesexception.h>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class TemporaryFiles {
 public:
  // Throws TemporaryFilesException (a refused name) and the registry's
  // exception when its store cannot be read; a later call tries again.
  static const TemporaryFiles& Initialize(const Dunlib400::SWCharString& instanceDir,
                                          const Dunlib400::SWCharString& serverName);
  // Throws TemporaryFilesException before Initialize.
  static const TemporaryFiles& GetInstance();

  TemporaryFiles(const TemporaryFiles&) = default;
  TemporaryFiles& operator=(const TemporaryFiles&) = default;
  ~TemporaryFiles() = default;

  Dunlib400::SWCharString GetServerTempDirectory() const { return directory_; }

  // Creates a new empty file prefix + random part + suffix in the folder, or
  // in its sub-folder subDir (leading separators ignored; a ".." component is
  // refused), and returns its path. createFolders and attempts are those of
  // SFileSys::getUniqueFilename. Throws TemporaryFilesException.
  Dunlib400::SWCharString GetUniqueFileName(const Dunlib400::SWCharString& prefix,
                                            const Dunlib400::SWCharString& suffix, Dunlib400::SWCharString subDir,
                                            bool createFolders, int32_t attempts) const;

 protected:
  explicit TemporaryFiles(const Dunlib400::SWCharString& directory) : directory_(directory) {}

  static TemporaryFiles InitializeHelper(Dunlib400::SWCharString instanceDir, Dunlib400::SWCharString serverName);
  static Dunlib400::SWCharString GetFrameworkRootTempDirectory();

 private:
  Dunlib400::SWCharString directory_;
};

}  // namespace Zeplibhelper400

#endif
