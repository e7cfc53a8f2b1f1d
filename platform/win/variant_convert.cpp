// VariantChangeType and VarCmp over the scalar kinds and BSTR.

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <dunlib/swcharstring.h>

#include "win/oleauto.h"

namespace {

// A variant's value with the reference followed: what conversion and
// comparison work on.
struct Scalar {
  VARTYPE vt = VT_EMPTY;  // without VT_BYREF
  double number = 0;      // every numeric kind, VT_BOOL as -1 or 0
  // Borrowed from the source BSTR, so a Scalar must not be used after that string is freed.
  std::u16string_view text;
};

// Must agree with StoreNumber: a kind accepted here but without a case there would end as
// DISP_E_TYPEMISMATCH.
bool IsNumeric(VARTYPE vt) {
  switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_DATE: case VT_BOOL: case VT_UI1: case VT_UI2: case VT_UI4:
      return true;
    default:
      return false;
  }
}

std::u16string_view TextOf(BSTR text) { return text ? std::u16string_view(text, SysStringLen(text)) : u""; }

// Widening to double loses nothing, since 32-bit integers and floats fit in its 53-bit
// significand. Arrays, VT_ERROR and other kinds without a case give nullopt.
std::optional<Scalar> ScalarOf(const VARIANT& v) {
  const bool byRef = (v.vt & VT_BYREF) != 0;
  const VARTYPE vt = v.vt & ~VT_BYREF;
  // The pointer members share the union's storage, so testing this one covers whichever pointer
  // the tag selects.
  if (byRef && !v.piVal) return std::nullopt;
  Scalar s;
  s.vt = vt;
  switch (vt) {
    case VT_EMPTY: case VT_NULL: if (byRef) return std::nullopt; break;
    case VT_I2: s.number = byRef ? *v.piVal : v.iVal; break;
    case VT_I4: s.number = byRef ? *v.plVal : v.lVal; break;
    case VT_R4: s.number = byRef ? *v.pfltVal : v.fltVal; break;
    case VT_R8: s.number = byRef ? *v.pdblVal : v.dblVal; break;
    case VT_DATE: s.number = byRef ? *v.pdate : v.date; break;
    // Any non-zero value becomes -1, so a boolean stored as 1 still compares equal to
    // VARIANT_TRUE.
    case VT_BOOL: s.number = (byRef ? *v.pboolVal : v.boolVal) ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_UI1: s.number = byRef ? *v.pbVal : v.bVal; break;
    case VT_UI2: s.number = byRef ? *v.puiVal : v.uiVal; break;
    case VT_UI4: s.number = byRef ? *v.pulVal : v.ulVal; break;
    case VT_BSTR: s.text = TextOf(byRef ? *v.pbstrVal : v.bstrVal); break;
    case VT_VARIANT:
      // One level: a reference to a variant that is not itself a reference.
      if (!byRef || (v.pvarVal->vt & VT_BYREF)) return std::nullopt;
      // The recursion ends here at the latest: the inner variant is not a reference, and an inner
      // VT_VARIANT without VT_BYREF is refused by the check above.
      return ScalarOf(*v.pvarVal);
    default:
      return std::nullopt;
  }
  return s;
}

// A number in text: optional blanks around, a sign, decimal or exponent form,
// "True" and "False" for booleans.
std::optional<double> ParseNumber(std::u16string_view text, bool allowBoolWords) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  // The words are tried for a boolean target alone, so "True" converts to VT_BOOL but is a type
  // mismatch for VT_I4.
  if (allowBoolWords) {
    if (Dunlib400::CompareNoCase(text, u"True") == 0) return double{VARIANT_TRUE};
    if (Dunlib400::CompareNoCase(text, u"False") == 0) return 0.0;
  }
  // from_chars reads a leading minus but rejects a plus, so the plus is dropped first.
  if (!text.empty() && text.front() == u'+') text.remove_prefix(1);
  std::string narrow;
  for (char16_t c : text) {
    // The cast keeps the low byte, so without this check the character 0x0131 would pass as the
    // digit 1 (0x31).
    if (c >= 0x80) return std::nullopt;
    narrow += static_cast<char>(c);
  }
  double value = 0;
  auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // The whole text must be consumed: "12abc" stops at the a and is refused rather than read as 12.
  if (narrow.empty() || error != std::errc() || end != narrow.data() + narrow.size()) return std::nullopt;
  return value;
}

template <class T>
HRESULT ToInteger(double number, T& out) {
  double rounded = std::nearbyint(number);  // to nearest, ties to even
  // Written as a negated range test so that NaN, for which both comparisons are false, gives an
  // overflow instead of reaching the undefined cast. For VT_I2, 32767.4 rounds to 32767 and fits,
  // while 32767.5 rounds to 32768 and does not.
  if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<T>::max())))
    return DISP_E_OVERFLOW;
  out = static_cast<T>(rounded);
  return S_OK;
}

HRESULT StoreNumber(double number, VARTYPE vt, VARIANT& out) {
  // The tag is set before the range check, so a failure leaves it in out; the numeric kinds own
  // nothing, so such a result can simply be dropped.
  out.vt = vt;
  switch (vt) {
    case VT_I2: return ToInteger(number, out.iVal);
    case VT_I4: return ToInteger(number, out.lVal);
    case VT_UI1: return ToInteger(number, out.bVal);
    case VT_UI2: return ToInteger(number, out.uiVal);
    case VT_UI4: return ToInteger(number, out.ulVal);
    case VT_R4:
      // Infinities and NaN have float forms and pass through; a finite number beyond float's range
      // is refused.
      if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(number);
      return S_OK;
    case VT_R8: out.dblVal = number; return S_OK;
    case VT_DATE: out.date = number; return S_OK;
    case VT_BOOL: out.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE; return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

// The text of a number: decimal for the integer kinds, the shortest text that
// reads back for the real ones. Dates have no text form here.
std::optional<std::u16string> NumberText(const Scalar& s) {
  char buffer[64];
  char* end = nullptr;
  switch (s.vt) {
    // Narrowing back to float gives the shortest text for that type: 0.1f prints as 0.1, not as
    // 0.10000000149011612.
    case VT_R4: end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(s.number)).ptr; break;
    case VT_R8: end = std::to_chars(buffer, buffer + sizeof buffer, s.number).ptr; break;
    case VT_DATE: return std::nullopt;
    // VT_BOOL comes here too and prints as -1 or 0. The 64-bit type is needed for VT_UI4, whose
    // maximum 4294967295 does not fit in int32_t.
    default: end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(s.number)).ptr; break;
  }
  return std::u16string(buffer, end);
}

HRESULT Convert(const Scalar& s, VARTYPE vt, VARIANT& out) {
  // Gives out a valid tag before any early return, since VariantChangeType reads that tag after a
  // failure.
  VariantInit(&out);
  if (vt == VT_EMPTY) return S_OK;
  if (vt == VT_NULL || s.vt == VT_NULL) {
    out.vt = VT_NULL;
    // Both sides can be VT_NULL here through a reference to a variant that holds it; a plain
    // VT_NULL source is copied before conversion starts.
    return vt == s.vt ? S_OK : DISP_E_TYPEMISMATCH;
  }
  if (vt == VT_BSTR) {
    std::optional<std::u16string> text =
        s.vt == VT_BSTR ? std::u16string(s.text) : s.vt == VT_EMPTY ? std::u16string() : NumberText(s);
    if (!text) return DISP_E_TYPEMISMATCH;
    out.bstrVal = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
    if (!out.bstrVal) return E_OUTOFMEMORY;
    // Tagged after the allocation succeeded, so a failure leaves out as VT_EMPTY.
    out.vt = VT_BSTR;
    return S_OK;
  }
  if (!IsNumeric(vt)) return DISP_E_BADVARTYPE;
  // A VT_EMPTY source still has the default 0 here, so it converts to 0 or to false.
  double number = s.number;
  if (s.vt == VT_BSTR) {
    std::optional<double> parsed = ParseNumber(s.text, vt == VT_BOOL);
    if (!parsed) return DISP_E_TYPEMISMATCH;
    number = *parsed;
  }
  return StoreNumber(number, vt, out);
}

template <class T>
HRESULT Order(const T& a, const T& b) {
  return a < b ? VARCMP_LT : b < a ? VARCMP_GT : VARCMP_EQ;
}

}  // namespace

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT /*flags*/, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  if (vt & (VT_BYREF | VT_ARRAY)) return DISP_E_BADVARTYPE;
  // Copying an equal kind also serves kinds that conversion does not cover, such as VT_ERROR to
  // VT_ERROR.
  if (src->vt == vt) return VariantCopy(dest, src);
  std::optional<Scalar> value = ScalarOf(*src);
  if (!value) return DISP_E_TYPEMISMATCH;
  VARIANT result;
  HRESULT hr = Convert(*value, vt, result);
  if (FAILED(hr)) {
    if (result.vt == VT_BSTR) VariantClear(&result);
    return hr;
  }
  hr = VariantClear(dest);  // after the conversion: `dest` may be `src`
  if (FAILED(hr)) {
    // dest kept its locked array, so the converted value has no owner and is freed here.
    VariantClear(&result);
    return hr;
  }
  *dest = result;
  return S_OK;
}

HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID /*lcid*/, ULONG flags) {
  if (!left || !right) return E_INVALIDARG;
  std::optional<Scalar> a = ScalarOf(*left);
  std::optional<Scalar> b = ScalarOf(*right);
  if (!a || !b) return DISP_E_BADVARTYPE;
  if (a->vt == VT_NULL || b->vt == VT_NULL) return VARCMP_NULL;
  // An empty side takes the other side's nature: VT_EMPTY equals an empty string, and it also
  // equals the number 0.
  const bool aText = a->vt == VT_BSTR || (a->vt == VT_EMPTY && b->vt == VT_BSTR);
  const bool bText = b->vt == VT_BSTR || (b->vt == VT_EMPTY && a->vt == VT_BSTR);
  if (aText && bText) {
    int order = (flags & NORM_IGNORECASE) ? Dunlib400::CompareNoCase(a->text, b->text) : a->text.compare(b->text);
    return Order(order, 0);
  }
  if (aText != bText) return aText ? VARCMP_GT : VARCMP_LT;  // a string is greater than a number
  // Kinds may differ, since both values are doubles by now: a VT_I2 of 5 equals a VT_R8 of 5.0.
  return Order(a->number, b->number);
}
