/*
 * Translates values between CORBA Any and OLE VARIANT. Outwards, the kind in the any's type code
 * picks a helper that extracts the value first and clears the target after that, so a failed
 * extraction leaves the target as it was. Inwards, arrays go to a list reader and other values to
 * a scalar converter. Types turned down through Unsupported raise an assertion and give false. A
 * round trip can change the type: a VT_I2 goes in as a CORBA long, and an array of numbers becomes
 * a list of texts.
 */
#include <zeplibhelper/anyvariant.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <zepnames.h>

#include <dunlib/datetime.h>
#include <dunlib/logger.h>
#include <dunlib/oledate.h>
#include <dunlib/szepstring.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
using Dunlib400::SZEPString;

namespace {

// A coarse first test on the element type of an array. VT_BSTR (8), VT_VARIANT (12) and VT_R8 (5)
// have one of these bits, while VT_I4 (3) has none and is refused at once. Other types with such a
// bit get through and are turned down by ElementSize.
constexpr VARTYPE kStringListBits = 0x0004 | 0x0008;

// Ties VariantInit and VariantClear to the scope, so early returns free what the VARIANT holds.
// Copying is off because two copies would free the same string.
struct Var : VARIANT {
  Var() { VariantInit(this); }
  ~Var() { VariantClear(this); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

// Returns false so that a caller can report and fail in one return statement.
bool Unsupported(const char* message) {
  Dunlib400::SAssert(__FILE__, __LINE__, "false", message);
  return false;
}

bool NoArrays() { return Unsupported("no byrefs or arrays are supported"); }

// --- Any to VARIANT

bool StringListToVariant(const ZEP_SeqNames& names, VARIANT& target) {
  // The array has lower bound 1, so the first name has index 1 for the receiver. `array` keeps
  // ownership until `release()` below, which covers the early returns.
  UniqueSAFEARRAY array(SafeArrayCreateVector(VT_VARIANT, 1, names.length()));
  if (!array) return false;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array.get(), &data))) return false;
  auto* elements = static_cast<VARIANT*>(data);
  for (CORBA::ULong i = 0; i < names.length(); ++i) {
    const SWCharString text = SZEPString::FromWire(names[i].in() ? names[i].in() : L"");
    BSTR copy = SysAllocString(text.c_str());
    if (copy) {
      elements[i].vt = VT_BSTR;
      elements[i].bstrVal = copy;
    } else {
      // A string that cannot be allocated marks its own element as an error; the rest of the list
      // is still delivered.
      elements[i].vt = VT_ERROR;
      elements[i].scode = E_OUTOFMEMORY;
    }
  }
  // The array has to be unlocked before it is handed over, since a locked SAFEARRAY cannot be
  // destroyed by its new owner. The target is cleared after that, when nothing can fail any more.
  SafeArrayUnaccessData(array.get());
  VariantClear(&target);
  target.vt = VT_ARRAY | VT_VARIANT;
  target.parray = array.release();
  return true;
}

// `bound` is the length from the any's type code, 0 for an unbounded string; the extraction needs
// it to match the type. The text still belongs to the any, so it is copied into a new BSTR before
// the target is cleared.
bool WideStringToVariant(const CORBA::Any& value, CORBA::ULong bound, VARIANT& target) {
  const CORBA::WChar* text = nullptr;
  if (!(value >>= CORBA::Any::to_wstring(text, bound))) return false;
  BSTR copy = SysAllocString(SZEPString::FromWire(text ? text : L"").c_str());
  if (!copy) return false;
  VariantClear(&target);
  target.vt = VT_BSTR;
  target.bstrVal = copy;
  return true;
}

// The caller pairs `vt` with the union member that belongs to it; nothing here checks that they
// match.
template <class CorbaValue, class Member>
bool ScalarToVariant(const CORBA::Any& value, VARTYPE vt, Member VARIANT::*member, VARIANT& target) {
  CorbaValue v{};
  if (!(value >>= v)) return false;
  VariantClear(&target);
  target.vt = vt;
  target.*member = static_cast<Member>(v);
  return true;
}

// --- VARIANT to Any

// An element's text: dates as "yyyy-MM-dd HH:mm:ss" as they stand (a DATE
// has no zone), everything else as VariantChangeType writes it.
std::optional<SWCharString> ElementText(const VARIANT& element) {
  if (element.vt == VT_DATE) {
    Dunlib400::SDateTime dateTime;
    // UTC is used both for reading and for formatting, so the clock time comes out unshifted.
    if (!Dunlib400::sicDATEToSDateTime(element.date, dateTime, Dunlib400::TZ_UTC)) return std::nullopt;
    return dateTime.Format(u"yyyy-MM-dd HH:mm:ss", Dunlib400::TZ_UTC);
  }
  Var text;
  if (FAILED(VariantChangeType(&text, &element, 0, VT_BSTR))) return std::nullopt;
  return SWCharString(text.bstrVal ? text.bstrVal : u"");
}

// The bytes one element of `vt` takes; 0 for element kinds read as no list.
ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR: return sizeof(BSTR);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_R4: return sizeof(FLOAT);
    case VT_R8: return sizeof(DOUBLE);
    case VT_DATE: return sizeof(DATE);
    case VT_BOOL: return sizeof(VARIANT_BOOL);
    default: return 0;
  }
}

// Each element of a one-dimensional array of `vt` as text; nothing when the
// array is not one of those its variant type says, or an element has no text.
std::optional<std::vector<SWCharString>> ReadStringList(SAFEARRAY* array, VARTYPE vt) {
  const ULONG size = ElementSize(vt);
  // The element size must agree with the type, because the loop below steps through the raw data
  // by that size.
  if (!array || size == 0 || SafeArrayGetDim(array) != 1 || array->cbElements != size) return std::nullopt;
  const bool strings = (array->fFeatures & FADF_BSTR) != 0;
  const bool variants = (array->fFeatures & FADF_VARIANT) != 0;
  // The feature flags must agree both ways: a VT_BSTR array needs the string flag and must lack
  // the variant one, and an array of doubles must have neither.
  if (strings != (vt == VT_BSTR) || variants != (vt == VT_VARIANT)) return std::nullopt;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return std::nullopt;
  std::vector<SWCharString> texts;
  std::optional<std::vector<SWCharString>> result;
  const ULONG count = array->rgsabound[0].cElements;
  // From the lock above to SafeArrayUnaccessData there is no return; a failed element clears `ok`
  // to end the loop, and the array is still unlocked.
  bool ok = true;
  for (ULONG i = 0; i < count && ok; ++i) {
    // Elements lie one after another, so the third double (i = 2) starts at byte 16.
    const auto* element = static_cast<const unsigned char*>(data) + static_cast<size_t>(i) * size;
    std::optional<SWCharString> text;
    if (vt == VT_BSTR) {
      // The string still belongs to the array: it is read here and not freed. A null BSTR counts
      // as empty text.
      BSTR value = nullptr;
      std::memcpy(&value, element, sizeof value);
      text = SWCharString(value ? value : u"");
    } else if (vt == VT_VARIANT) {
      text = ElementText(*reinterpret_cast<const VARIANT*>(element));
    } else {
      Var scalar;
      scalar.vt = vt;
      // The union's members share one address, so copying `size` bytes to `dblVal` also fills
      // `fltVal`, `boolVal` or `date`. None of the types that get here is larger than a double.
      std::memcpy(&scalar.dblVal, element, size);
      text = ElementText(scalar);
    }
    if (text) texts.push_back(std::move(*text));
    ok = text.has_value();
  }
  SafeArrayUnaccessData(array);
  if (ok) result = std::move(texts);
  return result;
}

bool StringListToAny(const VARIANT& value, CORBA::Any& target) {
  // With VT_BYREF the union holds a pointer to the array pointer, so it is tested before it is
  // followed.
  const bool byRef = (value.vt & VT_BYREF) != 0;
  if (byRef && !value.pparray) return NoArrays();
  std::optional<std::vector<SWCharString>> texts =
      ReadStringList(byRef ? *value.pparray : value.parray, value.vt & VT_TYPEMASK);
  if (!texts) return NoArrays();
  ZEP_SeqNames names(static_cast<CORBA::ULong>(texts->size()));
  names.length(static_cast<CORBA::ULong>(texts->size()));
  // The sequence element takes ownership of the duplicated string and frees it later.
  for (CORBA::ULong i = 0; i < names.length(); ++i) names[i] = CORBA::wstring_dup(SZEPString((*texts)[i]).wchar());
  target <<= names;
  return true;
}

bool ToAny(const VARIANT& value, CORBA::Any& target, bool followVariant);

// Converts a single value or a reference to one. A VT_I2 is widened to a CORBA long, and any
// nonzero boolean counts as true.
bool ScalarToAny(const VARIANT& value, CORBA::Any& target, bool followVariant) {
  const bool byRef = (value.vt & VT_BYREF) != 0;
  const VARTYPE vt = value.vt & ~VT_BYREF;
  // The pointer members share the union's storage, so testing `piVal` covers the reference types
  // below.
  if (byRef && !value.piVal) return Unsupported("sicVARIANTToCORBA_Any: Unsupported conversion types\n");
  switch (vt) {
    case VT_I2: target <<= static_cast<CORBA::Long>(byRef ? *value.piVal : value.iVal); return true;
    case VT_I4: target <<= static_cast<CORBA::Long>(byRef ? *value.plVal : value.lVal); return true;
    case VT_R4: target <<= static_cast<CORBA::Float>(byRef ? *value.pfltVal : value.fltVal); return true;
    case VT_R8: target <<= static_cast<CORBA::Double>(byRef ? *value.pdblVal : value.dblVal); return true;
    case VT_BOOL:
      target <<= CORBA::Any::from_boolean((byRef ? *value.pboolVal : value.boolVal) != 0);
      return true;
    case VT_UI1: target <<= CORBA::Any::from_octet(byRef ? *value.pbVal : value.bVal); return true;
    case VT_BSTR: {
      BSTR text = byRef ? *value.pbstrVal : value.bstrVal;
      SWCharString wide(text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view());
      target <<= SZEPString(wide).wchar();
      return true;
    }
    case VT_DATE: return Unsupported("this type should use the CNamedValue flag to specify its type");
    case VT_VARIANT:
      // One level only: a variant reference reached through one is refused.
      if (byRef && followVariant) return ToAny(*value.pvarVal, target, false);
      break;
    default: break;
  }
  return Unsupported("sicVARIANTToCORBA_Any: Unsupported conversion types\n");
}

bool ToAny(const VARIANT& value, CORBA::Any& target, bool followVariant) {
  // Arrays are sorted out first, because VT_ARRAY is a flag beside the element type and would
  // match none of the scalar cases.
  if (value.vt & VT_ARRAY) return (value.vt & kStringListBits) ? StringListToAny(value, target) : NoArrays();
  return ScalarToAny(value, target, followVariant);
}

}  // namespace

// `target` must be an initialised VARIANT, because the conversions clear it before they write.
bool sicCORBA_AnyToVARIANT(const CORBA::Any& value, VARIANT& target) {
  CORBA::TypeCode_var type = value.type();
  const CORBA::ULong kind = static_cast<CORBA::ULong>(type->kind());
  switch (kind) {
    case CORBA::tk_null:
    case CORBA::tk_void: VariantClear(&target); return true;
    case CORBA::tk_short: return ScalarToVariant<CORBA::Short>(value, VT_I2, &VARIANT::iVal, target);
    case CORBA::tk_long: return ScalarToVariant<CORBA::Long>(value, VT_I4, &VARIANT::lVal, target);
    case CORBA::tk_float: return ScalarToVariant<CORBA::Float>(value, VT_R4, &VARIANT::fltVal, target);
    case CORBA::tk_double: return ScalarToVariant<CORBA::Double>(value, VT_R8, &VARIANT::dblVal, target);
    case CORBA::tk_boolean: {
      CORBA::Boolean flag = false;
      if (!(value >>= CORBA::Any::to_boolean(flag))) return false;
      VariantClear(&target);
      target.vt = VT_BOOL;
      target.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    }
    case CORBA::tk_octet: {
      CORBA::Octet octet = 0;
      if (!(value >>= CORBA::Any::to_octet(octet))) return false;
      VariantClear(&target);
      target.vt = VT_UI1;
      target.bVal = octet;
      return true;
    }
    case CORBA::tk_sequence: {
      const ZEP_SeqNames* names = nullptr;
      // A sequence of another type fails this extraction and is reported as unsupported.
      if (value >>= names) return StringListToVariant(*names, target);
      break;
    }
    case CORBA::tk_wstring: return WideStringToVariant(value, type->length(), target);
    // These kinds, and those numbered above tk_wstring, return true with the target left as it
    // was. So true does not prove that a value was written.
    case CORBA::tk_longlong:
    case CORBA::tk_ulonglong:
    case CORBA::tk_longdouble:
    case CORBA::tk_wchar: return true;
    default:
      if (kind > CORBA::tk_wstring) return true;
      break;
  }
  return Unsupported("sicCORBA_AnyToVARIANT: Unsupported type in conversion\n");
}

bool sicVARIANTToCORBA_Any(const VARIANT& value, CORBA::Any& target) { return ToAny(value, target, true); }

}  // namespace Zeplibhelper400
