// CWireObject: the typed accessors by property name; each looks the name up
// and calls its id form. A name that has no id (the dynamic ids are used up)
// is a property that is not there: getters and setters answer failure.

#include <zeplibhelper/wireob.h>

#include <utility>

#include "../propertynames/propertyid.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SDateTime;
using Dunlib400::STimeZone;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

// Turns a null name into the empty name, since a string can't be built from a null pointer, and
// returns what the id form returns: an int or a smart pointer. The lambdas capture by reference,
// so outputs such as v and flags are written straight into the caller's variables.
template <class Call>
auto ByName(const char16_t* name, Call&& call) {
  return detail::WithPropertyId(SWCharStringCI(name ? name : u""), std::forward<Call>(call));
}

}  // namespace

CSmartRefCountPtr<const CWireObject> CWireObject::GetPropBag(const char16_t* name) const {
  // The lambda's argument is an int32_t, so overload resolution picks the id form and the call
  // doesn't come back here. Exceptions of the id form, such as PropNotFound, pass through to the
  // caller.
  return ByName(name, [&](int32_t id) { return GetPropBag(id); });
}
int CWireObject::GetPropString(const char16_t* name, SWCharString& v, int32_t* flags) const {
  // Converts any kind to text, dates in local time, just as the id form does; flags may be null.
  return ByName(name, [&](int32_t id) { return GetPropString(id, v, flags); });
}
int CWireObject::GetPropLong(const char16_t* name, int32_t& v, int32_t* flags) const {
  // The id form insists on the matching holder class, so a wrong kind is reported there with the
  // id and not with the name given here.
  return ByName(name, [&](int32_t id) { return GetPropLong(id, v, flags); });
}
int CWireObject::GetPropInt64(const char16_t* name, int64_t& v, int32_t* flags) const {
  return ByName(name, [&](int32_t id) { return GetPropInt64(id, v, flags); });
}
int CWireObject::GetPropShort(const char16_t* name, int16_t& v, int32_t* flags) const {
  return ByName(name, [&](int32_t id) { return GetPropShort(id, v, flags); });
}
int CWireObject::GetPropDouble(const char16_t* name, double& v, int32_t* flags) const {
  // For a date property this gives the raw UTC date number; GetPropDateTime is the accessor that
  // decodes it.
  return ByName(name, [&](int32_t id) { return GetPropDouble(id, v, flags); });
}
int CWireObject::GetPropDateTime(const char16_t* name, SDateTime& v, int32_t* flags) const {
  // Needs a double holder with the date bit; a plain double under this name is reported and gives
  // 0.
  return ByName(name, [&](int32_t id) { return GetPropDateTime(id, v, flags); });
}
int CWireObject::GetPropBoolean(const char16_t* name, int& v, int32_t* flags) const {
  return ByName(name, [&](int32_t id) { return GetPropBoolean(id, v, flags); });
}
CSmartRefCountPtr<CWireObject> CWireObject::SetPropBag(const char16_t* name, int32_t flags) {
  // Adds an empty nested bag when the name has none yet, so this call can change the object even
  // if the caller just looks at the result. Flags of 0 leave those of an existing bag alone.
  return ByName(name, [&](int32_t id) { return SetPropBag(id, flags); });
}
int CWireObject::SetPropString(const char16_t* name, const char16_t* v, int32_t flags) {
  // Two different nulls are handled in two places: a null name here in ByName, a null v in the id
  // form, which stores it as empty text.
  return ByName(name, [&](int32_t id) { return SetPropString(id, v, flags); });
}
int CWireObject::SetPropLong(const char16_t* name, int32_t v, int32_t flags) {
  return ByName(name, [&](int32_t id) { return SetPropLong(id, v, flags); });
}
int CWireObject::SetPropInt64(const char16_t* name, int64_t v, int32_t flags) {
  return ByName(name, [&](int32_t id) { return SetPropInt64(id, v, flags); });
}
int CWireObject::SetPropShort(const char16_t* name, int16_t v, int32_t flags) {
  return ByName(name, [&](int32_t id) { return SetPropShort(id, v, flags); });
}
int CWireObject::SetPropDouble(const char16_t* name, const double& v, int32_t flags) {
  // The reference v stays valid, because the lambda runs before this call returns.
  return ByName(name, [&](int32_t id) { return SetPropDouble(id, v, flags); });
}
int CWireObject::SetPropDateTime(const char16_t* name, const SDateTime& v, int32_t flags) {
  // An empty date-time is stored as "no date" and doesn't remove the property.
  return ByName(name, [&](int32_t id) { return SetPropDateTime(id, v, flags); });
}
int CWireObject::SetPropBoolean(const char16_t* name, int v, int32_t flags) {
  // Any nonzero v is stored as true.
  return ByName(name, [&](int32_t id) { return SetPropBoolean(id, v, flags); });
}
int CWireObject::SetPropAny(const char16_t* name, const CORBA::Any& v, int32_t flags) {
  return ByName(name, [&](int32_t id) { return SetPropAny(id, v, flags); });
}
int CWireObject::isStringProp(const char16_t* name) const {
  // The kind tests don't report a missing property; it simply answers 0, so they suit a check
  // before a getter is called.
  return ByName(name, [&](int32_t id) { return isStringProp(id); });
}
int CWireObject::isBoolProp(const char16_t* name) const {
  return ByName(name, [&](int32_t id) { return isBoolProp(id); });
}
int CWireObject::isLongProp(const char16_t* name) const {
  return ByName(name, [&](int32_t id) { return isLongProp(id); });
}
int CWireObject::isDateTimeProp(const char16_t* name) const {
  // Decided by the date flag, so a plain double answers 0.
  return ByName(name, [&](int32_t id) { return isDateTimeProp(id); });
}
int CWireObject::isBagProp(const char16_t* name) const {
  return ByName(name, [&](int32_t id) { return isBagProp(id); });
}

// From here on the name arrives as a string object. It can't be null, so these overloads go to
// WithPropertyId directly and not through ByName.
int CWireObject::GetPropAny(const SWCharStringCI& name, CORBA::Any& v, int32_t* flags) const {
  return detail::WithPropertyId(name, [&](int32_t id) { return GetPropAny(id, v, flags); });
}
int CWireObject::GetPropVARIANT(const SWCharStringCI& name, VARIANT& v, int32_t* flags, const STimeZone* zone) const {
  // A null zone yields the date in UTC. As in the id form, v must be an initialised VARIANT.
  return detail::WithPropertyId(name, [&](int32_t id) { return GetPropVARIANT(id, v, flags, zone); });
}
int CWireObject::SetPropString(const SWCharStringCI& name, const SWCharString& v, int32_t flags) {
  // Text for an existing nested bag is parsed as bag text by the id form; for a string property it
  // replaces the value.
  return detail::WithPropertyId(name, [&](int32_t id) { return SetPropString(id, v, flags); });
}
int CWireObject::SetPropString(const SWCharStringCI& name, const char16_t* v, int32_t flags) {
  return detail::WithPropertyId(name, [&](int32_t id) { return SetPropString(id, v, flags); });
}
int CWireObject::SetPropVARIANT(const SWCharStringCI& name, const VARIANT& v, int32_t flags, const STimeZone* zone) {
  // The zone describes the date inside v, which is converted to UTC before it is stored; values of
  // other types ignore it.
  return detail::WithPropertyId(name, [&](int32_t id) { return SetPropVARIANT(id, v, flags, zone); });
}
// The name is taken by value here and in the next overload, so each call works on its own copy.
int CWireObject::SetPropLong(SWCharStringCI name, int32_t v, int32_t flags) {
  return detail::WithPropertyId(name, [&](int32_t id) { return SetPropLong(id, v, flags); });
}
int CWireObject::SetPropInt64(SWCharStringCI name, int64_t v, int32_t flags) {
  return detail::WithPropertyId(name, [&](int32_t id) { return SetPropInt64(id, v, flags); });
}

}  // namespace Zeplibhelper400
