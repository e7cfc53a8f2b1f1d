#include "nslibraryonce.h"

#include <dunlib/logger.h>

namespace Zeplibhelper400::detail {

NSClientLibrary& NSLibraryOnce::Load() {
  std::lock_guard<std::mutex> held(mutex_);
  if (!library_) {
    STRACE(0, u"Loading the name-service client library %1", FileName());
    library_ = std::make_unique<NSClientLibrary>();
  }
  return *library_;
}

NSClientLibrary* NSLibraryOnce::Loaded() const {
  std::lock_guard<std::mutex> held(mutex_);
  return library_.get();
}

Dunlib400::SWCharString NSLibraryOnce::FileName() {
  return Dunlib400::CSharedLibrary::DllName2FileName(NSClientLibrary::BaseName());
}

// Never destroyed: threads of either user may still call into the library
// while the process ends.
NSLibraryOnce& FactoryNSLibrary() {
  static NSLibraryOnce* const once = new NSLibraryOnce;
  return *once;
}

NSLibraryOnce& ManagerNSLibrary() {
  static NSLibraryOnce* const once = new NSLibraryOnce;
  return *once;
}

}  // namespace Zeplibhelper400::detail
