/*
 * Keeps named values as CORBA::Any in one map, and each method holds the object's own monitor
 * while it touches that map. The setters wrap a plain value in an Any and overwrite what the name
 * held. The typed getters unwrap it again and fall back to an empty string or 0, so a caller
 * cannot tell a missing name from a value of another type.
 */
#include <zeplibhelper/syncpropbag.h>

#include <dunlib/szepstring.h>

namespace Zeplibhelper400 {

using Dunlib400::JTCSynchronized;
using Dunlib400::SWCharString;
using Dunlib400::SZEPString;

CSyncPropBag::~CSyncPropBag() {
  JTCSynchronized<JTCMonitor> hold(*this);
  m_values.clear();
}

// An unknown name gives an Any holding a nil object reference, not an empty Any.
CORBA::Any CSyncPropBag::GetAt(const SWCharString& name) {
  JTCSynchronized<JTCMonitor> hold(*this);
  auto found = m_values.find(name);
  if (found != m_values.end()) return found->second;
  CORBA::Any nil;
  nil <<= CORBA::Object::_nil();
  return nil;
}

SWCharString CSyncPropBag::GetStringAt(const SWCharString& name) {
  JTCSynchronized<JTCMonitor> hold(*this);
  auto found = m_values.find(name);
  const CORBA::WChar* text = nullptr;
  // The extracted text still belongs to the Any in the map, so it is converted before the monitor
  // is released.
  if (found == m_values.end() || !(found->second >>= text) || !text) return SWCharString();
  return SZEPString::FromWire(text);
}

int16_t CSyncPropBag::GetShortAt(const SWCharString& name) {
  JTCSynchronized<JTCMonitor> hold(*this);
  auto found = m_values.find(name);
  CORBA::Short value = 0;
  // Extraction needs the exact type: a value stored by SetLongAt reads as 0 here, even if it would
  // fit.
  if (found == m_values.end() || !(found->second >>= value)) return 0;
  return value;
}

int32_t CSyncPropBag::GetLongAt(const SWCharString& name) {
  JTCSynchronized<JTCMonitor> hold(*this);
  auto found = m_values.find(name);
  CORBA::Long value = 0;
  if (found == m_values.end() || !(found->second >>= value)) return 0;
  return value;
}

CORBA::WStringSeq* CSyncPropBag::GetNames() {
  JTCSynchronized<JTCMonitor> hold(*this);
  // The caller owns the returned sequence. The constructor argument only reserves room; length()
  // creates the elements that the loop fills.
  auto* names = new CORBA::WStringSeq(static_cast<CORBA::ULong>(m_values.size()));
  names->length(static_cast<CORBA::ULong>(m_values.size()));
  CORBA::ULong i = 0;
  for (const auto& entry : m_values) (*names)[i++] = CORBA::wstring_dup(SZEPString(entry.first).wchar());
  return names;
}

void CSyncPropBag::SetAt(const SWCharString& name, const CORBA::Any& value) {
  JTCSynchronized<JTCMonitor> hold(*this);
  m_values[name] = value;
}

void CSyncPropBag::SetStringAt(const SWCharString& name, const SWCharString& value) {
  CORBA::Any any;
  any <<= SZEPString(value).wchar();
  JTCSynchronized<JTCMonitor> hold(*this);
  m_values[name] = any;
}

void CSyncPropBag::SetShortAt(const SWCharString& name, int16_t value) {
  CORBA::Any any;
  any <<= static_cast<CORBA::Short>(value);
  JTCSynchronized<JTCMonitor> hold(*this);
  m_values[name] = any;
}

void CSyncPropBag::SetLongAt(const SWCharString& name, int32_t value) {
  CORBA::Any any;
  any <<= static_cast<CORBA::Long>(value);
  JTCSynchronized<JTCMonitor> hold(*this);
  m_values[name] = any;
}

}  // namespace Zeplibhelper400
