#ifndef DUNLIB_REGISTRYSTORE_H
#define DUNLIB_REGISTRYSTORE_H

// Where registry values live. Two hives: the machine's and the current
// user's. The process uses one store at a time, the files by default:
//
//   machine hive  /etc/zep/registry.json
//   user hive     $XDG_CONFIG_HOME/zep/registry.json, else ~/.config/zep/registry.json
//   ZEP_REGISTRY_DIR=<dir> puts both in <dir>: machine.json and user.json
//
// The locations are read from the environment at every operation.
// A missing file is an empty hive; an unreadable or malformed one raises
// SRegistryException and is never rewritten. A write re-reads the file under
// an exclusive lock on "<file>.lock" (threads and processes alike), then
// replaces it atomically (temporary file in the same folder, fsync, rename),
// so concurrent writers keep each other's values and a writer that dies
// mid-write leaves the old file in place. A replaced file keeps its mode (and
// its owner and group where the process may set them); a new one gets 0600.
// A write whose result exceeds the 4 MiB that reads accept, or to a file that
// is a symbolic link (reads follow it), raises SRegistryException and changes
// nothing. Missing folders are created with mode 0700. Reads take no lock.

#include <functional>
#include <memory>
#include <string>

#include "dunlib/registrydocument.h"

namespace Dunlib400 {

enum class SRegistryHive { Machine, User };

class SRegistryStore {
 public:
  virtual ~SRegistryStore() = default;
  // The hive's current contents. Throws SRegistryException.
  virtual RegistryDocument Load(SRegistryHive hive) = 0;
  // Runs `change` on the current contents, writers serialised, and stores the
  // result when it returns true. Throws SRegistryException; then nothing is stored.
  virtual void Modify(SRegistryHive hive, const std::function<bool(RegistryDocument&)>& change) = 0;
};

class SRegistry {
 public:
  // The process-wide store; every registry view goes through it.
  static std::shared_ptr<SRegistryStore> Store();
  // Replaces the store with a fresh, empty one in memory (both hives).
  static void UseInMemoryStoreForTesting();
  // Back to the files.
  static void UseFileStore();

  // The file of a hive, as the environment names it now.
  static std::string FilePath(SRegistryHive hive);

  // Test hook of the file store: runs after the temporary file is complete
  // and before it replaces the hive file. Empty to remove.
  static void SetBeforeReplaceHookForTesting(std::function<void()> hook);
};

std::shared_ptr<SRegistryStore> MakeFileRegistryStore();
std::shared_ptr<SRegistryStore> MakeInMemoryRegistryStore();

}  // namespace Dunlib400

#endif
