// The holder factories: from a value, a copy, an any and a variant.

#include <zeplibhelper/typeholder.h>

#include <new>
#include <string>

#include <dunlib/szepstring.h>

#include "assertreport.h"
#include "../bags/wireobjectholder_copy.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
using Ptr = TypeHolder::Ptr;

namespace {

// Null when memory runs out.
template <class Holder, class Arg>
Ptr Make(const Arg& arg) {
  // The `try` also covers memory the holder's constructor asks for. Other exceptions pass through
  // to the caller.
  try {
    return Ptr(new Holder(arg));
  } catch (const std::bad_alloc&) {
    return Ptr();
  }
}

// The version 2 class below version 3, else the version 3 class.
template <class V3, class V2, class Arg>
Ptr ByVersion(const Arg& arg, TypeHolder::UrlVersion u) {
  // URL_VERSION_0 is below 3 and so selects the version 2 class here. The factory that copies a
  // holder treats 0 as version 3 before it calls this.
  return u < TypeHolder::URL_VERSION_3 ? Make<V2>(arg) : Make<V3>(arg);
}

// Float and double: version 1 class below version 2.
template <class V3, class V2, class V1, class Arg>
Ptr ByVersionReal(const Arg& arg, TypeHolder::UrlVersion u) {
  // URL_VERSION_0 falls through to the version 1 class here, unlike in the integer helper above.
  if (u >= TypeHolder::URL_VERSION_3) return Make<V3>(arg);
  return u == TypeHolder::URL_VERSION_2 ? Make<V2>(arg) : Make<V1>(arg);
}

template <class Corba>
Corba Extract(const CORBA::Any& value) {
  Corba extracted = 0;
  value >>= extracted;  // an empty or other value leaves 0
  return extracted;
}

}  // namespace

// In these overloads the C++ type of the argument decides the kind of holder: a plain `1` is an
// int and makes a long holder, so callers cast when they need a short or an unsigned one.
Ptr TypeHolder::CreateTypeHolder(int32_t value, UrlVersion u) { return ByVersion<LongHolder, LongHolderV2>(value, u); }
Ptr TypeHolder::CreateTypeHolder(uint32_t value, UrlVersion u) {
  return ByVersion<ULongHolder, ULongHolderV2>(value, u);
}
Ptr TypeHolder::CreateTypeHolder(int16_t value, UrlVersion u) {
  return ByVersion<ShortHolder, ShortHolderV2>(value, u);
}
Ptr TypeHolder::CreateTypeHolder(uint16_t value, UrlVersion u) {
  return ByVersion<UShortHolder, UShortHolderV2>(value, u);
}
Ptr TypeHolder::CreateTypeHolder(bool value, UrlVersion u) { return ByVersion<BoolHolder, BoolHolderV2>(value, u); }
Ptr TypeHolder::CreateTypeHolder(int64_t value, UrlVersion u) {
  return ByVersion<LongLongHolder, LongLongHolderV2>(value, u);
}
Ptr TypeHolder::CreateTypeHolder(double value, UrlVersion u) {
  return ByVersionReal<DoubleHolder, DoubleHolderV2, DoubleHolderV1>(value, u);
}
Ptr TypeHolder::CreateTypeHolder(float value, UrlVersion u) {
  return ByVersionReal<FloatHolder, FloatHolderV2, FloatHolderV1>(value, u);
}
Ptr TypeHolder::CreateTypeHolder(const SWCharString& value, UrlVersion u) {
  return ByVersion<SWCharStringHolder, SWCharStringHolderV2>(value, u);
}
// Without this overload a `const char16_t*` would convert to bool in preference to SWCharString,
// and a text would become a boolean holder.
Ptr TypeHolder::CreateTypeHolder(const char16_t* value, UrlVersion u) {
  return ByVersion<SWCharStringHolder, SWCharStringHolderV2>(SWCharString(value), u);
}

// Each byte becomes the character of the same number. The cast to unsigned char matters where char
// is signed: byte 0xE9 must give U+00E9 and not 0xFFE9. A null pointer gives an empty text, and
// the holder is of the version 3 class.
Ptr TypeHolder::CreateTypeHolder(const char* value) {
  std::u16string widened;
  for (const char* c = value; c && *c; ++c) widened += static_cast<char16_t>(static_cast<unsigned char>(*c));
  return Make<SWCharStringHolder>(SWCharString(std::move(widened)));
}

Ptr TypeHolder::CreateTypeHolder(const TypeHolder& h, UrlVersion u) {
  // Bags have their own copy routine, which gets the version as the caller passed it, before the
  // mapping below.
  if (h.getKind() == tcPropBag) return detail::CopyBagHolder(h, u);
  // u 1 and 2 choose the older classes; 0, 3 and any other the version 3 class.
  const UrlVersion classVersion = (u == URL_VERSION_1 || u == URL_VERSION_2) ? u : URL_VERSION_3;
  // Just float and double have a version 1 class, so for the kinds that use this value version 1
  // means version 2.
  const UrlVersion integerVersion = classVersion == URL_VERSION_1 ? URL_VERSION_2 : classVersion;
  switch (h.getKind()) {
    case CORBA::tk_short: return ByVersion<ShortHolder, ShortHolderV2>(h, integerVersion);
    case CORBA::tk_long: return ByVersion<LongHolder, LongHolderV2>(h, integerVersion);
    case CORBA::tk_ushort: return ByVersion<UShortHolder, UShortHolderV2>(h, integerVersion);
    case CORBA::tk_ulong: return ByVersion<ULongHolder, ULongHolderV2>(h, integerVersion);
    case CORBA::tk_boolean: return ByVersion<BoolHolder, BoolHolderV2>(h, integerVersion);
    case CORBA::tk_longlong: return ByVersion<LongLongHolder, LongLongHolderV2>(h, integerVersion);
    case CORBA::tk_wstring: return ByVersion<SWCharStringHolder, SWCharStringHolderV2>(h, integerVersion);
    case CORBA::tk_float: return ByVersionReal<FloatHolder, FloatHolderV2, FloatHolderV1>(h, classVersion);
    case CORBA::tk_double: return ByVersionReal<DoubleHolder, DoubleHolderV2, DoubleHolderV1>(h, classVersion);
    case CORBA::tk_any: return Make<CORBA_AnyHolder>(h);
    default:
      // An unknown kind is reported and gives null; MakeWritable then leaves its slot alone and
      // returns null as well.
      ZEP_REPORT_ASSERTION("false", "TypeHolder::CreateTypeHolder(const TypeHolder& typeHolder) - Invalid type (" +
                                        std::to_string(static_cast<int>(h.getKind())) + ")");
      return Ptr();
  }
}

// Takes no version and makes version 3 classes for the scalar and string kinds.
Ptr TypeHolder::CreateTypeHolder(const CORBA::Any& value) {
  // The any's own type code, read in place (type() would hand out a counted copy).
  switch (value.NP_type()->kind()) {
    case CORBA::tk_short: return Make<ShortHolder>(Extract<CORBA::Short>(value));
    case CORBA::tk_long: return Make<LongHolder>(Extract<CORBA::Long>(value));
    case CORBA::tk_ushort: return Make<UShortHolder>(Extract<CORBA::UShort>(value));
    case CORBA::tk_ulong: return Make<ULongHolder>(Extract<CORBA::ULong>(value));
    case CORBA::tk_float: return Make<FloatHolder>(Extract<CORBA::Float>(value));
    case CORBA::tk_double: return Make<DoubleHolder>(Extract<CORBA::Double>(value));
    case CORBA::tk_longlong: return Make<LongLongHolder>(static_cast<int64_t>(Extract<CORBA::LongLong>(value)));
    case CORBA::tk_boolean: {
      // Stays 0 when no boolean is extracted, which gives a false holder and no error.
      CORBA::Boolean octet = 0;
      value >>= CORBA::Any::to_boolean(octet);
      return Make<BoolHolder>(octet == 1);
    }
    case CORBA::tk_wstring: {
      // The extracted pointer refers to text the any owns, so it is converted at once and not
      // freed. If it stays null, the holder gets an empty text.
      const CORBA::WChar* text = nullptr;
      value >>= text;
      return Make<SWCharStringHolder>(text ? Dunlib400::SZEPString::FromWire(text) : SWCharString());
    }
    // Kinds without a class of their own are kept as a whole any, so this factory reports no
    // invalid type, unlike the VARIANT one.
    default: return Make<CORBA_AnyHolder>(value);
  }
}

Ptr TypeHolder::CreateTypeHolder(const VARIANT& value) {
  if (value.vt & VT_BYREF) {
    VARIANT direct;
    VariantInit(&direct);
    // Fetches the referenced value into a VARIANT of its own: VT_BYREF | VT_I4 becomes a plain
    // VT_I4. With the flag gone, the call below takes the switch and does not come back to this
    // branch.
    VariantChangeType(&direct, &value, 0, static_cast<VARTYPE>(value.vt & ~VT_BYREF));
    Ptr holder = CreateTypeHolder(direct);
    // `direct` owns what the conversion allocated, such as a string, so it is cleared after the
    // holder has been built from it.
    VariantClear(&direct);
    return holder;
  }
  switch (value.vt) {
    // The braces make the compiler reject a narrowing conversion, so the holder gets the exact
    // width its kind stands for.
    case VT_I2: return Make<ShortHolder>(int16_t{value.iVal});
    case VT_I4: return Make<LongHolder>(int32_t{value.lVal});
    case VT_R4: return Make<FloatHolder>(value.fltVal);
    case VT_R8: return Make<DoubleHolder>(value.dblVal);
    case VT_BSTR:
      // SysStringLen gives 0 for a null BSTR, so null makes an empty text.
      return Make<SWCharStringHolder>(SWCharString(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal)));
    // Any nonzero value counts as true here, whereas FromVariant of the boolean holder accepts
    // VARIANT_TRUE alone.
    case VT_BOOL: return Make<BoolHolder>(value.boolVal != 0);
    case VT_UI2: return Make<UShortHolder>(uint16_t{value.uiVal});
    case VT_UI4: return Make<ULongHolder>(uint32_t{value.ulVal});
    default:
      // Types not listed, VT_EMPTY and arrays among them, are reported and give null, so callers
      // must test the result.
      ZEP_REPORT_ASSERTION("false", "TypeHolder::CreateTypeHolder(const VARIANT& var) - Invalid type");
      return Ptr();
  }
}

}  // namespace Zeplibhelper400
