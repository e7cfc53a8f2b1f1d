#ifndef COSNAMING_NSCLIENTLIBRARY_H
#define COSNAMING_NSCLIENTLIBRARY_H

// NSClientLibrary: the name-service client library (nameservice/nsclient.h)
// loaded through CSharedLibrary, with its entry-point table. The base name
// is the setting ZEP_NS_LIBRARY (default "zepnsclient", the file
// libzepnsclient.so); it is a file name, looked up beside libdunlib.so first
// and then where the system loader looks. Construction throws
// CSharedLibraryException when the file or an entry point is missing.
//
//   NSClientLibrary ns;
//   NS_Handle h = nullptr;
//   if (!ns.InitNameService(CORBA::ORB::_duplicate(orb), &h, uri.c_str(), true)) ...

#include <dunlib/sharedlibrary.h>
#include <dunlib/swcharstring.h>

#include "nameservice/nsclient.h"

class NSClientLibrary {
 public:
  static constexpr const char16_t* DEFAULT_BASE_NAME = u"zepnsclient";
  // ZEP_NS_LIBRARY, or DEFAULT_BASE_NAME when it is not set.
  static Dunlib400::SWCharString BaseName();

  NSClientLibrary() : NSClientLibrary(BaseName()) {}
  explicit NSClientLibrary(const Dunlib400::SWCharString& baseName);

  // The loaded library, for entry points beyond the table.
  const Dunlib400::CSharedLibrary& library() const { return library_; }

 private:
  Dunlib400::CSharedLibrary library_;

 public:
  NS_InitNameService_t InitNameService = nullptr;
  NS_TermNameService_t TermNameService = nullptr;
  NS_DuplicateNameService_t DuplicateNameService = nullptr;
  NS_ReleaseNameService_t ReleaseNameService = nullptr;
  NS_Register_t Register = nullptr;
  NS_Unregister_t Unregister = nullptr;
  NS_Reconnect_t Reconnect = nullptr;
  NS_GetLastError_t GetLastError = nullptr;
  NS_GetCMSName_t GetCMSName = nullptr;
  NS_GetClusterName_t GetClusterName = nullptr;
  NS_FindNSItems_t FindNSItems = nullptr;
  NS_Release_t Release = nullptr;
  NS_CheckValidity_t CheckValidity = nullptr;
};

#endif
