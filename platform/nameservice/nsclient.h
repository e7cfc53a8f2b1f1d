#ifndef NAMESERVICE_NSCLIENT_H
#define NAMESERVICE_NSCLIENT_H

// The name-service client library (libzepnsclient.so), loaded at run time
// (CSharedLibrary; the entry-point table is cosnaming/nsclientlibrary.h). It
// binds, unbinds and finds objects in a CosNaming service such as omniNames.
//
// Results: non-zero is success. Texts are UTF-16 and zero-terminated.
// Handles: NS_InitNameService makes one per caller, NS_DuplicateNameService
// another for a second thread; a handle is used by one thread at a time, and
// ends with NS_TermNameService or NS_ReleaseNameService (both free it and
// null the caller's pointer).
//
// URI: SocksHelpers::MakeURI(route, address). The address "host:port" (or
// "[v6]:port", or a host alone for port 2809) means
// corbaloc::host:port/NameService; the empty address means the ORB's initial
// reference "NameService". A SOCKS route is kept but not used: omniORB
// cannot route through SOCKS.
//
// An address that is neither empty, a host nor host:port is refused by
// NS_InitNameService: it returns 0 and sets no handle, so nothing retries it.
//
// References: NS_InitNameService takes over one reference of the ORB,
// NS_Register and NS_CheckValidity one of the object (pass a duplicate).
//
// Time-outs: every call to the name service, and every object the library
// hands out, carries the call time-out ZEP_NS_CALL_TIMEOUT_MS (default
// 10000); NS_CheckValidity and the check for a stale binding use
// ZEP_NS_CHECK_TIMEOUT_MS (default 2000).
//
// Error codes (NS_GetLastError; every code comes with a text):
//   NS_ERR_ALREADY_BOUND   33  bind: a live object (or one that does not
//                              answer within the check time-out) holds the
//                              name. A dead one (no such object, or refused)
//                              is replaced.
//   NS_ERR_NOT_FOUND       34  unbind: no such binding or context; also no
//                              CMS binding for NS_GetCMSName/NS_GetClusterName
//   NS_ERR_INVALID_NAME    35  CosNaming InvalidName, or an empty id
//   NS_ERR_CANNOT_PROCEED  37  unbind: CosNaming CannotProceed
//   NS_ERR_BAD_ADDRESS     47  init: the name-server address is not
//                              "host[:port]" (text for the event log)
//   NS_ERR_NOT_A_NAMING_SERVICE 48  init: the object there is no naming
//                              context or does not exist (text for the event log)
//   NS_ERR_COMMUNICATION    1  anything else: unreachable, time-out, CORBA
//                              system exceptions, NotFound or CannotProceed on
//                              bind, bad arguments
//
// NS_FindNSItems: the context key names the context searched (one that does
// not exist holds nothing); in the pattern key's id and kind "%" matches any
// run of characters and "\" makes the next character literal (see
// SQueryString::WrapWildCardCharsFromString); matching is exact otherwise,
// case included. At most NS_MAX_ITEMS items out of the first 65536
// bindings, each with its object resolved.
//
// NS_GetCMSName and NS_GetClusterName read the context {"cms", ""} under the
// root. The CMS binds its factory there twice, as {<CMS name>, "aps"} and as
// {<cluster name>, "cluster"}; the answers are the ids of the first binding of
// kind "aps" and of the first of kind "cluster".

#include <cstdint>

#include <cosnaming/nskey.h>

typedef struct NS_Client* NS_Handle;
typedef int32_t NS_ErrorCode;

constexpr NS_ErrorCode NS_ERR_COMMUNICATION = 1;
constexpr NS_ErrorCode NS_ERR_ALREADY_BOUND = 33;
constexpr NS_ErrorCode NS_ERR_NOT_FOUND = 34;
constexpr NS_ErrorCode NS_ERR_INVALID_NAME = 35;
constexpr NS_ErrorCode NS_ERR_CANNOT_PROCEED = 37;
constexpr NS_ErrorCode NS_ERR_BAD_ADDRESS = 47;
constexpr NS_ErrorCode NS_ERR_NOT_A_NAMING_SERVICE = 48;

constexpr uint32_t NS_MAX_ITEMS = 4096;

extern "C" {

int NS_InitNameService(CORBA::ORB_ptr orb, NS_Handle* handle, const char16_t* uri, bool server);
int NS_TermNameService(NS_Handle* handle);
NS_Handle NS_DuplicateNameService(NS_Handle handle);
int NS_ReleaseNameService(NS_Handle* handle);
int NS_Register(NS_Handle handle, const ID_Kind_Struct& context, const ID_Kind_Struct& factory,
                CORBA::Object_ptr object);
int NS_Unregister(NS_Handle handle, const ID_Kind_Struct& context, const ID_Kind_Struct& factory);
int NS_Reconnect(NS_Handle handle, const char16_t* uri);
// Copies at most capacity - 1 characters of the text and a terminator.
int NS_GetLastError(NS_Handle handle, NS_ErrorCode* code, char16_t* buffer, uint32_t capacity);
int NS_GetCMSName(NS_Handle handle, char16_t* buffer, uint32_t capacity);
int NS_GetClusterName(NS_Handle handle, char16_t* buffer, uint32_t capacity);
int NS_FindNSItems(NS_Handle handle, const ID_Kind_Struct& context, const ID_Kind_Struct& pattern,
                   Naming_Context_Info** items, uint32_t* count);
int NS_Release(Naming_Context_Info** items);
int NS_CheckValidity(NS_Handle handle, CORBA::Object_ptr object);

}  // extern "C"

using NS_InitNameService_t = decltype(&NS_InitNameService);
using NS_TermNameService_t = decltype(&NS_TermNameService);
using NS_DuplicateNameService_t = decltype(&NS_DuplicateNameService);
using NS_ReleaseNameService_t = decltype(&NS_ReleaseNameService);
using NS_Register_t = decltype(&NS_Register);
using NS_Unregister_t = decltype(&NS_Unregister);
using NS_Reconnect_t = decltype(&NS_Reconnect);
using NS_GetLastError_t = decltype(&NS_GetLastError);
using NS_GetCMSName_t = decltype(&NS_GetCMSName);
using NS_GetClusterName_t = decltype(&NS_GetClusterName);
using NS_FindNSItems_t = decltype(&NS_FindNSItems);
using NS_Release_t = decltype(&NS_Release);
using NS_CheckValidity_t = decltype(&NS_CheckValidity);

#endif
