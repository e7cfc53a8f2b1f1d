// The extern "C" entry points: arguments checked, references taken over,
// every failure recorded in the handle as a code and a text.

#include "nameservice/nsclient.h"

#include <dunlib/logger.h>
#include <dunlib/stringhelper.h>

#include "nsclientstate.h"
#include "nsfailure.h"

namespace {

using Dunlib400::SWCharString;
using Zepnameservice::Failure;
using Zepnameservice::Join;
using Zepnameservice::WideText;

// Ends the item array of NS_FindNSItems.
constexpr int32_t kEndOfItems = -1;

// Runs operation on the handle under its lock; a failure becomes its last error and 0.
template <class Operation>
int Guarded(NS_Handle handle, Operation&& operation) {
  // Without a handle there is nowhere to record an error, so the caller just gets 0.
  if (!handle) return 0;
  // The mutex is not re-entrant: an operation must not call back into an entry point that locks
  // the same handle.
  std::lock_guard<std::mutex> held(handle->mutex());
  try {
    operation(*handle);
    // Success wipes the previous error, so the last error describes the latest guarded call.
    handle->setLastError(0, SWCharString());
    return 1;
  } catch (const Failure& f) {
    handle->setLastError(f.code(), f.text());
  } catch (const CosNaming::NamingContext::InvalidName&) {
    // The specific CORBA types are caught ahead of CORBA::Exception, their base, which would
    // otherwise hide the invalid-name code and the minor number.
    handle->setLastError(NS_ERR_INVALID_NAME, u"The name service calls the name invalid.");
  } catch (const CORBA::SystemException& e) {
    handle->setLastError(NS_ERR_COMMUNICATION,
                         Join({u"The name service failed: ", WideText(e._name()), u" (minor ",
                               WideText(std::to_string(e.minor()).c_str()), u")"}));
  } catch (const CORBA::Exception& e) {
    handle->setLastError(NS_ERR_COMMUNICATION, Join({u"The name service failed: ", WideText(e._name())}));
  } catch (const std::exception& e) {
    handle->setLastError(NS_ERR_COMMUNICATION, Join({u"The name-service client failed: ", WideText(e.what())}));
  }
  STRACE(0, u"NS_Client: error %1: %2", handle->lastCode(), handle->lastText());
  return 0;
}

// Takes no lock, since the mutex dies with the handle: no other thread may still be using it.
int FreeHandle(NS_Handle* handle) {
  if (!handle || !*handle) return 0;
  delete *handle;
  *handle = nullptr;
  return 1;
}

}  // namespace

extern "C" {

int NS_InitNameService(CORBA::ORB_ptr orb, NS_Handle* handle, const char16_t* uri, bool server) {
  // Takes over the caller's reference before any check, so the early returns release it too.
  CORBA::ORB_var owned(orb);
  if (!handle || CORBA::is_nil(orb)) return 0;
  *handle = nullptr;
  const SWCharString uriText(uri);
  if (!Zepnameservice::IsUsableURI(uriText)) {
    STRACE(0, u"NS_InitNameService: the name-server address in %1 is not host:port; no handle", uriText);
    return 0;
  }
  try {
    *handle = new NS_Client(owned._retn());
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The server flag affects this trace text and nothing else here.
  STRACE(0, u"NS_InitNameService: for a %1", server ? u"server" : u"manager");
  // When locate fails the result is 0 but the handle stays set: the caller can read the error, try
  // NS_Reconnect, and must still free the handle.
  return Guarded(*handle, [&](Zepnameservice::Client& c) { c.locate(uri); });
}

int NS_TermNameService(NS_Handle* handle) { return FreeHandle(handle); }

int NS_ReleaseNameService(NS_Handle* handle) { return FreeHandle(handle); }

NS_Handle NS_DuplicateNameService(NS_Handle handle) {
  if (!handle) return nullptr;
  // Keeps the source handle from changing while it is copied.
  std::lock_guard<std::mutex> held(handle->mutex());
  try {
    return new NS_Client(*handle);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int NS_Register(NS_Handle handle, const ID_Kind_Struct& context, const ID_Kind_Struct& factory,
                CORBA::Object_ptr object) {
  // Owned from the start, so the reference is released on every path, a null handle included.
  CORBA::Object_var owned(object);
  return Guarded(handle, [&](Zepnameservice::Client& c) { c.bind(context, factory, owned.in()); });
}

int NS_Unregister(NS_Handle handle, const ID_Kind_Struct& context, const ID_Kind_Struct& factory) {
  return Guarded(handle, [&](Zepnameservice::Client& c) { c.unbind(context, factory); });
}

int NS_Reconnect(NS_Handle handle, const char16_t* uri) {
  return Guarded(handle, [&](Zepnameservice::Client& c) { c.locate(uri); });
}

int NS_GetLastError(NS_Handle handle, NS_ErrorCode* code, char16_t* buffer, uint32_t capacity) {
  if (!handle) return 0;
  // Locks by hand instead of using Guarded, whose success path would reset the very error being
  // read.
  std::lock_guard<std::mutex> held(handle->mutex());
  if (code) *code = handle->lastCode();
  if (buffer) Dunlib400::CopyStringN(buffer, handle->lastText().c_str(), capacity);
  return 1;
}

static int CmsBindingId(NS_Handle handle, std::u16string_view kind, char16_t* buffer, uint32_t capacity) {
  // Refused ahead of Guarded, so a bad buffer leaves the last error as it was.
  if (!buffer || capacity == 0) return 0;
  return Guarded(handle, [&](Zepnameservice::Client& c) {
    Dunlib400::CopyStringN(buffer, c.cmsBindingId(kind).c_str(), capacity);
  });
}

int NS_GetCMSName(NS_Handle handle, char16_t* buffer, uint32_t capacity) {
  return CmsBindingId(handle, u"aps", buffer, capacity);
}

int NS_GetClusterName(NS_Handle handle, char16_t* buffer, uint32_t capacity) {
  return CmsBindingId(handle, u"cluster", buffer, capacity);
}

int NS_FindNSItems(NS_Handle handle, const ID_Kind_Struct& context, const ID_Kind_Struct& pattern,
                   Naming_Context_Info** items, uint32_t* count) {
  // Both outputs are needed and are cleared before the search, so after a failure the caller sees
  // null and 0.
  if (!items || !count) return 0;
  *items = nullptr;
  *count = 0;
  return Guarded(handle, [&](Zepnameservice::Client& c) {
    std::vector<Naming_Context_Info> found = c.find(context, pattern);
    Naming_Context_Info* array = nullptr;
    try {
      // One element more than was found, for the end marker; an empty result is thus still an
      // array to be freed with NS_Release.
      array = new Naming_Context_Info[found.size() + 1]();
    } catch (...) {
      // The found items hold object references that no destructor would drop, so they are released
      // before the exception goes on to Guarded.
      for (Naming_Context_Info& item : found) CORBA::release(item.object);
      throw;
    }
    std::copy(found.begin(), found.end(), array);
    // NS_Release is given no count and stops at this mark.
    array[found.size()].bindingType = kEndOfItems;
    *items = array;
    *count = static_cast<uint32_t>(found.size());
  });
}

int NS_Release(Naming_Context_Info** items) {
  if (!items || !*items) return 0;
  // Relies on the marker NS_FindNSItems wrote, so callers must pass the array's start and leave
  // the binding types unchanged.
  for (Naming_Context_Info* item = *items; item->bindingType != kEndOfItems; ++item) CORBA::release(item->object);
  delete[] *items;
  *items = nullptr;
  return 1;
}

int NS_CheckValidity(NS_Handle handle, CORBA::Object_ptr object) {
  CORBA::Object_var owned(object);
  bool valid = false;
  // 0 means either an invalid object or a failed check; with a handle, the last error tells them
  // apart, being 0 in the first case.
  return Guarded(handle, [&](Zepnameservice::Client& c) { valid = c.isValid(owned.in()); }) && valid;
}

}  // extern "C"
