/*
 * Chooses the name-service client library from the environment, loads it and fills a table of
 * function pointers from its exports. Loading comes first, because the lookups go through the
 * loaded library.
 */
#include "cosnaming/nsclientlibrary.h"

#include <dunlib/env.h>

using Dunlib400::CSharedLibrary;
using Dunlib400::SWCharString;

SWCharString NSClientLibrary::BaseName() {
  SWCharString name = Dunlib400::SEnv::GetEnv(u"ZEP_NS_LIBRARY");
  // A setting that is present but empty also selects the default.
  return name.isEmpty() ? SWCharString(DEFAULT_BASE_NAME) : name;
}

NSClientLibrary::NSClientLibrary(const SWCharString& baseName) {
  library_.Load(CSharedLibrary::DllName2FileName(baseName));
  // The type argument must match the signature of the export named in the string. The symbol
  // carries no type to check against, so a mismatch would show up when the pointer is called.
  InitNameService = library_.GetFunction<NS_InitNameService_t>("NS_InitNameService");
  TermNameService = library_.GetFunction<NS_TermNameService_t>("NS_TermNameService");
  DuplicateNameService = library_.GetFunction<NS_DuplicateNameService_t>("NS_DuplicateNameService");
  ReleaseNameService = library_.GetFunction<NS_ReleaseNameService_t>("NS_ReleaseNameService");
  Register = library_.GetFunction<NS_Register_t>("NS_Register");
  Unregister = library_.GetFunction<NS_Unregister_t>("NS_Unregister");
  Reconnect = library_.GetFunction<NS_Reconnect_t>("NS_Reconnect");
  GetLastError = library_.GetFunction<NS_GetLastError_t>("NS_GetLastError");
  GetCMSName = library_.GetFunction<NS_GetCMSName_t>("NS_GetCMSName");
  GetClusterName = library_.GetFunction<NS_GetClusterName_t>("NS_GetClusterName");
  FindNSItems = library_.GetFunction<NS_FindNSItems_t>("NS_FindNSItems");
  Release = library_.GetFunction<NS_Release_t>("NS_Release");
  CheckValidity = library_.GetFunction<NS_CheckValidity_t>("NS_CheckValidity");
}
