// The scalar holders: short, long, unsigned short, unsigned long, float,
// double, boolean and long long.

#include <zeplibhelper/typeholder.h>

#include <type_traits>

#include <dunlib/neutralstring.h>
#include <dunlib/stringconv.h>

#include "assertreport.h"
#include "decimaltext.h"

namespace Zeplibhelper400 {
namespace detail {
namespace {

using Dunlib400::NeutralString;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringConv;

SWCharString Widened(const Dunlib400::SAsciiString& text) {
  SWCharString wide;
  wide.copyFrom(text.str());  // 7-bit text always converts
  return wide;
}

// What differs between the kinds: the ORB's type, the variant type and
// member (0 and none: the kind has no VARIANT form) and the size estimate.
template <class CorbaType, VARTYPE type, auto variantMember, uint32_t sizeEstimate>
struct Ops {
  using Corba = CorbaType;
  // 0 marks a kind without a VARIANT form; ToVariant and FromVariant test it at compile time.
  static constexpr VARTYPE variantType = type;
  // Declared auto because each kind points to a union member of another type, and long long has
  // only nullptr.
  static constexpr auto member = variantMember;
  static constexpr uint32_t size = sizeEstimate;
};

// Left undefined on purpose of use: a kind without a specialisation below fails to compile. A new
// kind needs its row here and its instantiation at the end.
template <CORBA::TCKind Kind>
struct KindOps;
template <> struct KindOps<CORBA::tk_short> : Ops<CORBA::Short, VT_I2, &VARIANT::iVal, 20> {};
template <> struct KindOps<CORBA::tk_long> : Ops<CORBA::Long, VT_I4, &VARIANT::lVal, 20> {};
template <> struct KindOps<CORBA::tk_ushort> : Ops<CORBA::UShort, VT_UI2, &VARIANT::uiVal, 20> {};
template <> struct KindOps<CORBA::tk_ulong> : Ops<CORBA::ULong, VT_UI4, &VARIANT::ulVal, 20> {};
template <> struct KindOps<CORBA::tk_float> : Ops<CORBA::Float, VT_R4, &VARIANT::fltVal, 20> {};
template <> struct KindOps<CORBA::tk_double> : Ops<CORBA::Double, VT_R8, &VARIANT::dblVal, 28> {};
template <> struct KindOps<CORBA::tk_boolean> : Ops<CORBA::Boolean, VT_BOOL, &VARIANT::boolVal, 20> {};
template <> struct KindOps<CORBA::tk_longlong> : Ops<CORBA::LongLong, 0, nullptr, 28> {};

}  // namespace

// The cast to the ORB's own type selects the insertion operator, and with it the type code in the
// any. Booleans go through from_boolean because the C++ mapping does not promise that Boolean
// differs from other octet-sized types.
template <class Value, CORBA::TCKind Kind>
bool ScalarHolder<Value, Kind>::ToAny(CORBA::Any& out, UrlVersion /*version*/) const {
  if constexpr (std::is_same_v<Value, bool>)
    out <<= CORBA::Any::from_boolean(this->value_);
  else
    out <<= static_cast<typename KindOps<Kind>::Corba>(this->value_);
  return true;
}

// The result is true even when the any holds another type, so a caller cannot learn of a mismatch
// from it.
template <class Value, CORBA::TCKind Kind>
bool ScalarHolder<Value, Kind>::FromAny(const CORBA::Any& in) {
  if constexpr (std::is_same_v<Value, bool>) {
    // Starts at 0 so that an any without a boolean leaves the holder false instead of keeping its
    // old value.
    CORBA::Boolean octet = 0;
    in >>= CORBA::Any::to_boolean(octet);
    this->value_ = octet == 1;
  } else {
    typename KindOps<Kind>::Corba extracted = 0;
    // A long becomes 0 when the any holds none; the other kinds stay.
    if ((in >>= extracted) || Kind == CORBA::tk_long) this->value_ = static_cast<Value>(extracted);
  }
  return true;
}

template <class Value, CORBA::TCKind Kind>
bool ScalarHolder<Value, Kind>::ToVariant(VARIANT& out) const {
  // The branch must be dropped at compile time: for long long the member is nullptr, and the
  // assignment below would not compile.
  if constexpr (KindOps<Kind>::variantType == 0) {
    ZEP_REPORT_ASSERTION("false");
    return false;
  } else {
    // Releases what out held, such as a BSTR, before vt is overwritten. For that, out must come in
    // as an initialised VARIANT.
    VariantClear(&out);
    out.vt = KindOps<Kind>::variantType;
    // VARIANT_TRUE is -1, not 1, and FromVariant accepts only that value as true, so a bool is not
    // simply assigned.
    if constexpr (std::is_same_v<Value, bool>)
      out.boolVal = this->value_ ? VARIANT_TRUE : VARIANT_FALSE;
    else
      out.*KindOps<Kind>::member = this->value_;
    return true;
  }
}

// Precondition: in already has this kind's variant type. The union member is read directly,
// without consulting vt.
template <class Value, CORBA::TCKind Kind>
bool ScalarHolder<Value, Kind>::FromVariant(const VARIANT& in) {
  if constexpr (KindOps<Kind>::variantType == 0) {
    ZEP_REPORT_ASSERTION("false");
    return false;
  } else {
    if constexpr (std::is_same_v<Value, bool>)
      this->value_ = in.boolVal == VARIANT_TRUE;
    else
      this->value_ = in.*KindOps<Kind>::member;
    return true;
  }
}

// Integers pass through int64_t, which holds all their values: an unsigned 4294967295 stays
// positive. A boolean becomes 1 or 0, the form FromString reads back.
template <class Value, CORBA::TCKind Kind>
bool ScalarHolder<Value, Kind>::ToString(SWCharString& out) const {
  if constexpr (std::is_same_v<Value, float>)
    out = Widened(NeutralString::FromNumber(this->value_, 15));
  else if constexpr (std::is_same_v<Value, double>)
    out = Widened(NeutralString::FromNumber(this->value_));
  else
    out = DecimalText(static_cast<int64_t>(this->value_));
  return true;
}

template <class Value, CORBA::TCKind Kind>
bool ScalarHolder<Value, Kind>::FromString(const SWCharString& in) {
  if constexpr (std::is_floating_point_v<Value>) {
    return Dunlib400::NeutralStringToReal(in.view(), this->value_);
  } else if constexpr (std::is_same_v<Value, bool>) {
    // Read into a local first, so a text that is no number leaves the old value in place. Any
    // non-zero number is true.
    int32_t number = 0;
    if (!SWCharStringConv::FromString(in.view(), number)) return false;
    this->value_ = number != 0;
    return true;
  } else if constexpr (std::is_same_v<Value, int64_t>) {
    // The bag texts' reader: the empty text is 0.
    return Dunlib400::StringConvToInteger(in.view(), this->value_);
  } else {
    return SWCharStringConv::FromString(in.view(), this->value_);
  }
}

// Answers -1, 0 or 1 for two holders of the same kind. A null or a holder of another class is left
// to the base class's compare.
template <class Value, CORBA::TCKind Kind>
int ScalarHolder<Value, Kind>::compare(const TypeHolder* p) const {
  if (!p) {
    ZEP_REPORT_ASSERTION("p");
    return TypeHolder::compare(p);
  }
  this->checkKind(*p, Kind, "p->");
  auto* other = dynamic_cast<const ScalarHolder*>(p);
  if (!other) return TypeHolder::compare(p);
  if constexpr (std::is_same_v<Value, bool>) {
    // Orders false before true: with this true and the other false it is 1 - 0 = 1, the other way
    // round 0 - 1 = -1.
    return static_cast<int>(!other->value_) - static_cast<int>(!this->value_);
  } else if constexpr (std::is_floating_point_v<Value>) {
    if (other->value_ > this->value_) return -1;
    return other->value_ == this->value_ ? 0 : 1;  // 1 also for a NaN on either side
  } else {
    // Compared rather than subtracted, since a difference such as -2147483648 - 1 does not fit in
    // 32 bits.
    return this->value_ < other->value_ ? -1 : (this->value_ == other->value_ ? 0 : 1);
  }
}

template <class Value, CORBA::TCKind Kind>
uint32_t ScalarHolder<Value, Kind>::getSize() const {
  return KindOps<Kind>::size;
}

template <class Base>
bool SixDigitTextHolder<Base>::ToString(SWCharString& out) const {
  // A float is widened so both instantiations use the same double conversion. The this-> is needed
  // because value() comes from a base that depends on the template parameter.
  out = SWCharStringConv::ToString(static_cast<double>(this->value()), 6);
  return true;
}

// The member bodies exist only in this source file, so code elsewhere can link only against the
// kinds instantiated here.
template class ScalarHolder<int16_t, CORBA::tk_short>;
template class ScalarHolder<int32_t, CORBA::tk_long>;
template class ScalarHolder<uint16_t, CORBA::tk_ushort>;
template class ScalarHolder<uint32_t, CORBA::tk_ulong>;
template class ScalarHolder<float, CORBA::tk_float>;
template class ScalarHolder<double, CORBA::tk_double>;
template class ScalarHolder<bool, CORBA::tk_boolean>;
template class ScalarHolder<int64_t, CORBA::tk_longlong>;
template class SixDigitTextHolder<FloatHolderV2>;
template class SixDigitTextHolder<DoubleHolderV2>;

}  // namespace detail

}  // namespace Zeplibhelper400
