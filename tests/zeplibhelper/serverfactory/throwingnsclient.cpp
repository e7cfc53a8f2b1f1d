// A stand-in name-service client library for the lookup tests: it answers
// every entry point as a library without bindings would, but its search
// throws what the factory key's id names, the exceptions a name-service
// library built on CosNaming may let through:
//   "NotFound", "CannotProceed", "InvalidName"   CosNaming::NamingContext's
//   "connection_failure"                          ImplServ_YORVFactory's (errNum 7, reason "refused")
//   "TRANSIENT"                                   CORBA::TRANSIENT
// Any other id finds nothing.

#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>

#include <nameservice/nsclient.h>

#include <cstring>
#include <string>

#include <implservnames.h>

namespace {

struct NS_Client {};
NS_Client g_client;

std::u16string Id(const ID_Kind_Struct& key) { return std::u16string(key.id); }

}  // namespace

extern "C" {

int NS_InitNameService(CORBA::ORB_ptr orb, NS_Handle* handle, const char16_t*, bool) {
  CORBA::release(orb);
  *handle = reinterpret_cast<NS_Handle>(&g_client);
  return 1;
}
int NS_TermNameService(NS_Handle* handle) {
  *handle = nullptr;
  return 1;
}
NS_Handle NS_DuplicateNameService(NS_Handle handle) { return handle; }
int NS_ReleaseNameService(NS_Handle* handle) { return NS_TermNameService(handle); }
int NS_Register(NS_Handle, const ID_Kind_Struct&, const ID_Kind_Struct&, CORBA::Object_ptr object) {
  CORBA::release(object);
  return 0;
}
int NS_Unregister(NS_Handle, const ID_Kind_Struct&, const ID_Kind_Struct&) { return 0; }
int NS_Reconnect(NS_Handle, const char16_t*) { return 0; }
int NS_GetLastError(NS_Handle, NS_ErrorCode* code, char16_t* buffer, uint32_t capacity) {
  if (code) *code = NS_ERR_NOT_FOUND;
  if (buffer && capacity > 0) buffer[0] = 0;
  return 1;
}
int NS_GetCMSName(NS_Handle, char16_t*, uint32_t) { return 0; }
int NS_GetClusterName(NS_Handle, char16_t*, uint32_t) { return 0; }
int NS_FindNSItems(NS_Handle, const ID_Kind_Struct&, const ID_Kind_Struct& pattern, Naming_Context_Info** items,
                   uint32_t* count) {
  const std::u16string id = Id(pattern);
  if (id == u"NotFound") throw CosNaming::NamingContext::NotFound();
  if (id == u"CannotProceed") throw CosNaming::NamingContext::CannotProceed();
  if (id == u"InvalidName") throw CosNaming::NamingContext::InvalidName();
  if (id == u"connection_failure") throw ImplServ_YORVFactory::connection_failure(7, ZEP::sev_error, L"refused");
  if (id == u"TRANSIENT") throw CORBA::TRANSIENT();
  *items = nullptr;
  *count = 0;
  return 0;
}
int NS_Release(Naming_Context_Info** items) {
  *items = nullptr;
  return 1;
}
int NS_CheckValidity(NS_Handle, CORBA::Object_ptr object) {
  CORBA::release(object);
  return 0;
}

}  // extern "C"
