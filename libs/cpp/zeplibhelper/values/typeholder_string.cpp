// The wide-string holder and the any holder.

#include <zeplibhelper/typeholder.h>

#include <dunlib/szepstring.h>

#include "assertreport.h"
#include "../bags/wiretext.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
using Dunlib400::SZEPString;

bool SWCharStringHolder::ToAny(CORBA::Any& out, UrlVersion /*version*/) const {
  detail::InsertWireText(out, value_.view());
  return true;
}

bool SWCharStringHolder::FromAny(const CORBA::Any& in) {
  const CORBA::WChar* text = nullptr;
  // An any without a wide string, or with a null one, empties the holder, where most number
  // holders keep their value. The extracted pointer still belongs to the any, so it is not freed.
  value_ = (in >>= text) && text ? SZEPString::FromWire(text) : SWCharString();
  return true;
}

bool SWCharStringHolder::ToVariant(VARIANT& out) const {
  VariantClear(&out);
  // Made from the length, not up to a terminator, so embedded null characters survive.
  BSTR text = SysAllocStringLen(value_.data(), static_cast<UINT>(value_.length()));
  // By now out has been cleared, so on a failed allocation the caller is left with an empty
  // VARIANT. The type is set only once there is a string to go with it.
  if (!text) return false;
  out.vt = VT_BSTR;
  out.bstrVal = text;
  return true;
}

bool SWCharStringHolder::FromVariant(const VARIANT& in) {
  if (in.vt != VT_BSTR) return false;
  // A null BSTR is a valid empty string: SysStringLen answers 0 for it, and u"" supplies a pointer
  // that is not null.
  value_ = SWCharString(in.bstrVal ? in.bstrVal : u"", SysStringLen(in.bstrVal));
  return true;
}

bool SWCharStringHolder::ToString(SWCharString& out) const {
  out = value_;
  return true;
}

bool SWCharStringHolder::FromString(const SWCharString& in) {
  value_ = in;
  return true;
}

int SWCharStringHolder::compare(const TypeHolder* p) const {
  if (!p) {
    ZEP_REPORT_ASSERTION("p");
    return TypeHolder::compare(p);
  }
  checkKind(*p, CORBA::tk_wstring, "p->");
  auto* other = dynamic_cast<const SWCharStringHolder*>(p);
  if (!other) return TypeHolder::compare(p);
  int order = value_.compare(other->value_.view());
  // Reduces the result to -1, 0 or 1, the same answers the scalar holders give.
  return order < 0 ? -1 : (order == 0 ? 0 : 1);
}

// Null and holders of other kinds both give -1, with no report and no call to the base class,
// unlike compare.
int SWCharStringHolder::compareNoCase(const TypeHolder* p) const {
  auto* other = dynamic_cast<const SWCharStringHolder*>(p);
  return other ? value_.compareNoCase(other->value_.view()) : -1;
}

uint32_t SWCharStringHolder::getSize() const { return 20 + GetStringAllocSize(value_); }

bool CORBA_AnyHolder::ToAny(CORBA::Any& out, UrlVersion /*version*/) const {
  out = value_;
  return true;
}

// An any converts to nothing but an any: these five answer false and leave out or the held value
// as it was.
bool CORBA_AnyHolder::FromAny(const CORBA::Any& /*in*/) { return false; }
bool CORBA_AnyHolder::ToVariant(VARIANT& /*out*/) const { return false; }
bool CORBA_AnyHolder::FromVariant(const VARIANT& /*in*/) { return false; }
bool CORBA_AnyHolder::ToString(SWCharString& /*out*/) const { return false; }
bool CORBA_AnyHolder::FromString(const SWCharString& /*in*/) { return false; }

// Measures by marshalling the value into a temporary stream, so the cost grows with the content.
// 100 marshalled bytes give 132.
uint32_t CORBA_AnyHolder::getSize() const {
  cdrMemoryStream stream;
  try {
    value_ >>= stream;
  } catch (const CORBA::SystemException&) {
    return 32;  // not marshallable here (no wide code set before ORB_init): no estimate of its own
  }
  return 32 + static_cast<uint32_t>(stream.bufSize());
}

}  // namespace Zeplibhelper400
