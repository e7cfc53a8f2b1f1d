#ifndef DUNLIB_SFILESYS_H
#define DUNLIB_SFILESYS_H

// SFileSys: the system's temporary folder and unique files in a folder.
// Failures throw SFileSysException. All members may be called from any thread.
//
// getUniqueFilename walks the folder path one component at a time and never
// follows a symbolic link, nor enters a folder that sits in a world- or
// group-writable folder (such as /tmp, or a 2775 root), unless this process's
// user or root owns it. So a tree below a shared temporary folder cannot be
// redirected by links or folders that another user planted there.

#include <cstdint>

#include "dunlib/fileerror.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SFileSysException : public SFileErrorBase {
 public:
  using SFileErrorBase::SFileErrorBase;
};

class SFileSys {
 public:
  static constexpr int32_t DEFAULT_ATTEMPTS = 100;

  // $TMPDIR when it names an absolute existing folder, else /tmp; ends in "/".
  static SWCharString getTempDirname();

  // Creates a new empty file prefix + random part + suffix in folder (mode
  // 0600, never through a link) and returns its path. With createFolders,
  // missing folders of the path are made with mode 0700. Up to `attempts`
  // names are tried (DEFAULT_ATTEMPTS when not positive). Prefix and suffix
  // must not hold "/".
  static SWCharString getUniqueFilename(const SWCharString& folder, const SWCharString& prefix,
                                        const SWCharString& suffix, bool createFolders, int32_t attempts);

  // Tests pretend that only this user id is trusted (root included); -1 restores.
  static void OverrideTrustedOwnerForTesting(int64_t uid);
};

}  // namespace Dunlib400

#endif
