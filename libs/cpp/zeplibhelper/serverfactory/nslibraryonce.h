#ifndef ZEPLIBHELPER_SERVERFACTORY_NSLIBRARYONCE_H
#define ZEPLIBHELPER_SERVERFACTORY_NSLIBRARYONCE_H

// NSLibraryOnce: the name-service client library loaded once per process
// for one user (the server factory and the factory manager each keep their
// own). Load() loads it on the first call, under its lock; a failed load is
// tried again by the next call. Loaded() is the table, valid for the rest of
// the process once Load() succeeded.

#include <memory>
#include <mutex>

#include <cosnaming/nsclientlibrary.h>

namespace Zeplibhelper400::detail {

class NSLibraryOnce {
 public:
  // Throws CSharedLibraryException when the file or an entry point is missing.
  NSClientLibrary& Load();
  // Null before the first successful Load().
  NSClientLibrary* Loaded() const;
  // The file name looked for, for messages.
  static Dunlib400::SWCharString FileName();

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<NSClientLibrary> library_;
};

NSLibraryOnce& FactoryNSLibrary();
NSLibraryOnce& ManagerNSLibrary();

}  // namespace Zeplibhelper400::detail

#endif
