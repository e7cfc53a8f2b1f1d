#ifndef DUNLIB_SHAREDLIBRARY_H
#define DUNLIB_SHAREDLIBRARY_H

// CSharedLibrary: a shared library loaded at run time, unloaded with its
// owner.
//
// Load takes a file name, never a path: it looks in the folder of the
// library that holds this code first, then where the system loader looks
// (its cache and configured paths); never in the working folder.
// DllName2FileName turns a base name into a file name: u"x" -> u"libx.so".
// Load and GetFunction throw CSharedLibraryException with the loader's
// reason when the file or an entry point is missing.
//
//   CSharedLibrary ns;
//   ns.Load(CSharedLibrary::DllName2FileName(u"zepnsclient"));
//   auto init = ns.GetFunction<NS_InitNameService_t>("NS_InitNameService");

#include <stdexcept>
#include <string>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class CSharedLibraryException : public std::runtime_error {
 public:
  explicit CSharedLibraryException(const std::string& reason) : std::runtime_error(reason) {}
};

class CSharedLibrary {
 public:
  CSharedLibrary() = default;
  ~CSharedLibrary();
  CSharedLibrary(const CSharedLibrary&) = delete;
  CSharedLibrary& operator=(const CSharedLibrary&) = delete;

  static SWCharString DllName2FileName(const SWCharString& baseName);

  void Load(const SWCharString& fileName);
  bool IsLoaded() const noexcept { return handle_ != nullptr; }

  void* GetAddress(const char* entryPoint) const;
  template <class F>
  F GetFunction(const char* entryPoint) const {
    return reinterpret_cast<F>(GetAddress(entryPoint));
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace Dunlib400

#endif
