/*
 * Loads one library through dlopen and finds its entry points, turning loader failures into
 * exceptions. handle_ is null until Load succeeds and then stays set until the destructor, so an
 * object loads at most one library in its life, and function pointers taken from it must not be
 * used after it is gone.
 */
#include "dunlib/sharedlibrary.h"

#include <dlfcn.h>

namespace Dunlib400 {
namespace {

std::string LoaderError(const std::string& subject) {
  const char* reason = dlerror();
  return subject + ": " + (reason ? reason : "not found");
}

// The folder of the library that holds this function, with its "/"; empty when unknown.
std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return std::string();
  std::string path = info.dli_fname;
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

CSharedLibrary::~CSharedLibrary() {
  if (handle_) dlclose(handle_);
}

SWCharString CSharedLibrary::DllName2FileName(const SWCharString& baseName) {
  return SWCharString(u"lib") + baseName.view() + u".so";
}

void CSharedLibrary::Load(const SWCharString& fileName) {
  std::string name;
  // dlopen takes a name with "/" as a path and skips its search, so such names are refused.
  if (!fileName.copyTo(name) || name.empty() || name.find('/') != std::string::npos)
    throw CSharedLibraryException("not a library file name: \"" + name + "\"");
  if (handle_) throw CSharedLibraryException(name + ": a library is loaded already");
  const std::string folder = OwnFolder();
  if (!folder.empty()) handle_ = dlopen((folder + name).c_str(), RTLD_NOW | RTLD_LOCAL);
  // Reached when the own folder is unknown or gave nothing; a name without "/" starts the loader's
  // own search.
  if (!handle_) handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw CSharedLibraryException(LoaderError(name));
}

void* CSharedLibrary::GetAddress(const char* entryPoint) const {
  if (!handle_) throw CSharedLibraryException(std::string(entryPoint) + ": no library loaded");
  // Clears an older error, so that the reason LoaderError reads comes from this dlsym.
  dlerror();
  void* address = dlsym(handle_, entryPoint);
  if (!address) throw CSharedLibraryException(LoaderError(entryPoint));
  return address;
}

}  // namespace Dunlib400
