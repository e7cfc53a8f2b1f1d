// CWireObject: the typed accessors by property name; each looks the name up
// and calls its id form.

#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SDateTime;
using Dunlib400::STimeZone;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

// A null name is looked up as the empty name, so no null pointer reaches the string's constructor.
// Nothing is checked afterwards: whatever the lookup answers for an unknown name goes to the id
// form, which decides what happens. Each call looks the name up again, so repeated access to one
// property is cheaper through its id.
int32_t IdOf(const char16_t* name) { return CWireObject::LookupProperty(SWCharStringCI(name ? name : u"")); }

}  // namespace

// The int32_t from IdOf is what selects the id overload. Passing the name on instead would make
// this method call itself without end.
CSmartRefCountPtr<const CWireObject> CWireObject::GetPropBag(const char16_t* name) const {
  return GetPropBag(IdOf(name));
}
// v and flags are handed over untouched, so what they hold after a failure is settled by the id
// form.
int CWireObject::GetPropString(const char16_t* name, SWCharString& v, int32_t* flags) const {
  return GetPropString(IdOf(name), v, flags);
}
int CWireObject::GetPropLong(const char16_t* name, int32_t& v, int32_t* flags) const {
  return GetPropLong(IdOf(name), v, flags);
}
int CWireObject::GetPropInt64(const char16_t* name, int64_t& v, int32_t* flags) const {
  return GetPropInt64(IdOf(name), v, flags);
}
int CWireObject::GetPropShort(const char16_t* name, int16_t& v, int32_t* flags) const {
  return GetPropShort(IdOf(name), v, flags);
}
int CWireObject::GetPropDouble(const char16_t* name, double& v, int32_t* flags) const {
  return GetPropDouble(IdOf(name), v, flags);
}
int CWireObject::GetPropDateTime(const char16_t* name, SDateTime& v, int32_t* flags) const {
  return GetPropDateTime(IdOf(name), v, flags);
}
// Takes an int, not a bool, so the reference can be passed straight to the id form without a
// temporary.
int CWireObject::GetPropBoolean(const char16_t* name, int& v, int32_t* flags) const {
  return GetPropBoolean(IdOf(name), v, flags);
}
// The returned bag comes directly from the id form; nothing is kept or counted here.
CSmartRefCountPtr<CWireObject> CWireObject::SetPropBag(const char16_t* name, int32_t flags) {
  return SetPropBag(IdOf(name), flags);
}
// Only the name is guarded against null; a null v is passed on as it is.
int CWireObject::SetPropString(const char16_t* name, const char16_t* v, int32_t flags) {
  return SetPropString(IdOf(name), v, flags);
}
int CWireObject::SetPropLong(const char16_t* name, int32_t v, int32_t flags) {
  return SetPropLong(IdOf(name), v, flags);
}
int CWireObject::SetPropInt64(const char16_t* name, int64_t v, int32_t flags) {
  return SetPropInt64(IdOf(name), v, flags);
}
int CWireObject::SetPropShort(const char16_t* name, int16_t v, int32_t flags) {
  return SetPropShort(IdOf(name), v, flags);
}
int CWireObject::SetPropDouble(const char16_t* name, const double& v, int32_t flags) {
  return SetPropDouble(IdOf(name), v, flags);
}
int CWireObject::SetPropDateTime(const char16_t* name, const SDateTime& v, int32_t flags) {
  return SetPropDateTime(IdOf(name), v, flags);
}
int CWireObject::SetPropBoolean(const char16_t* name, int v, int32_t flags) {
  return SetPropBoolean(IdOf(name), v, flags);
}
// The any's content is not inspected here, so type checks belong to the id form.
int CWireObject::SetPropAny(const char16_t* name, const CORBA::Any& v, int32_t flags) {
  return SetPropAny(IdOf(name), v, flags);
}
// These tests return the id form's int unchanged, including its answer for a name that was not
// found.
int CWireObject::isStringProp(const char16_t* name) const { return isStringProp(IdOf(name)); }
int CWireObject::isBoolProp(const char16_t* name) const { return isBoolProp(IdOf(name)); }
int CWireObject::isLongProp(const char16_t* name) const { return isLongProp(IdOf(name)); }
int CWireObject::isDateTimeProp(const char16_t* name) const { return isDateTimeProp(IdOf(name)); }
int CWireObject::isBagProp(const char16_t* name) const { return isBagProp(IdOf(name)); }

// The overloads from here on get a string object, which cannot be null, so they call
// LookupProperty directly and skip IdOf.
int CWireObject::GetPropAny(const SWCharStringCI& name, CORBA::Any& v, int32_t* flags) const {
  return GetPropAny(LookupProperty(name), v, flags);
}
// zone is a pointer passed on unread, so a null zone has the meaning the id form gives it.
int CWireObject::GetPropVARIANT(const SWCharStringCI& name, VARIANT& v, int32_t* flags, const STimeZone* zone) const {
  return GetPropVARIANT(LookupProperty(name), v, flags, zone);
}
int CWireObject::SetPropString(const SWCharStringCI& name, const SWCharString& v, int32_t flags) {
  return SetPropString(LookupProperty(name), v, flags);
}
// Keeps the value as a raw pointer up to the id form, as the overload with a raw name does.
int CWireObject::SetPropString(const SWCharStringCI& name, const char16_t* v, int32_t flags) {
  return SetPropString(LookupProperty(name), v, flags);
}
int CWireObject::SetPropVARIANT(const SWCharStringCI& name, const VARIANT& v, int32_t flags, const STimeZone* zone) {
  return SetPropVARIANT(LookupProperty(name), v, flags, zone);
}
// The name comes by value here, but it is only read for the lookup.
int CWireObject::SetPropLong(SWCharStringCI name, int32_t v, int32_t flags) {
  return SetPropLong(LookupProperty(name), v, flags);
}
int CWireObject::SetPropInt64(SWCharStringCI name, int64_t v, int32_t flags) {
  return SetPropInt64(LookupProperty(name), v, flags);
}

}  // namespace Zeplibhelper400
