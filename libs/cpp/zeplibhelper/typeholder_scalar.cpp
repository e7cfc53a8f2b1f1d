// The scalar holders: short, long, unsigned short, unsigned long, float,
// double, boolean and long long.

#include <zeplibhelper/typeholder.h>

#include <string>
#include <type_traits>

#include "assertreport.h"
#include "numbertext.h"

namespace Zeplibhelper400 {
namespace detail {
namespace {

using Dunlib400::SWCharString;

// What differs between the kinds: the ORB's type, the variant member and the
// name the assertions use. `variantType` 0: the kind has no VARIANT form.
template <class Traits>
struct KindOps;

template <>
struct KindOps<ShortTraits> {
  using Corba = CORBA::Short;
  static constexpr VARTYPE variantType = VT_I2;
  static constexpr const char* name = "CORBA_tk_short";
  // The figure getSize() returns for this kind. It is fixed here and not taken from sizeof; the
  // base holder answers 16.
  static constexpr uint32_t size = 20;
  // Being a template, this serves both directions: ToVariant passes a writable VARIANT and gets a
  // reference it can assign to, FromVariant passes a const one and gets a const reference.
  template <class V>
  static auto& member(V& v) { return v.iVal; }
};
template <>
struct KindOps<LongTraits> {
  using Corba = CORBA::Long;
  static constexpr VARTYPE variantType = VT_I4;
  static constexpr const char* name = "CORBA_tk_long";
  static constexpr uint32_t size = 20;
  template <class V>
  static auto& member(V& v) { return v.lVal; }
};
template <>
struct KindOps<UShortTraits> {
  using Corba = CORBA::UShort;
  static constexpr VARTYPE variantType = VT_UI2;
  static constexpr const char* name = "CORBA_tk_ushort";
  static constexpr uint32_t size = 20;
  template <class V>
  static auto& member(V& v) { return v.uiVal; }
};
template <>
struct KindOps<ULongTraits> {
  using Corba = CORBA::ULong;
  static constexpr VARTYPE variantType = VT_UI4;
  static constexpr const char* name = "CORBA_tk_ulong";
  static constexpr uint32_t size = 20;
  template <class V>
  static auto& member(V& v) { return v.ulVal; }
};
template <>
struct KindOps<FloatTraits> {
  using Corba = CORBA::Float;
  static constexpr VARTYPE variantType = VT_R4;
  static constexpr const char* name = "CORBA_tk_float";
  static constexpr uint32_t size = 20;
  template <class V>
  static auto& member(V& v) { return v.fltVal; }
};
template <>
struct KindOps<DoubleTraits> {
  using Corba = CORBA::Double;
  static constexpr VARTYPE variantType = VT_R8;
  static constexpr const char* name = "CORBA_tk_double";
  static constexpr uint32_t size = 28;
  template <class V>
  static auto& member(V& v) { return v.dblVal; }
};
template <>
struct KindOps<BoolTraits> {
  using Corba = CORBA::Boolean;
  static constexpr VARTYPE variantType = VT_BOOL;
  static constexpr const char* name = "CORBA_tk_boolean";
  static constexpr uint32_t size = 20;
  template <class V>
  static auto& member(V& v) { return v.boolVal; }
};
// There is no `member` here. The `if constexpr` tests on `variantType` discard the branches that
// would call it, so the class still compiles; a kind with a nonzero `variantType` has to supply
// one.
template <>
struct KindOps<LongLongTraits> {
  using Corba = CORBA::LongLong;
  static constexpr VARTYPE variantType = 0;
  static constexpr const char* name = "CORBA_tk_longlong";
  static constexpr uint32_t size = 28;
};

// The assertion text of a kind check: "CORBA_tk_long == h.getKind()".
template <class Traits>
std::string KindCheck(const char* operand) {
  return std::string(KindOps<Traits>::name) + " == " + operand + "getKind()";
}

}  // namespace

// A null from `assignFrom` leaves the value as it was. The text from KindCheck names the expected
// kind for the report.
template <class Traits>
void ScalarHolder<Traits>::assign(const TypeHolder& h) {
  if (auto* source = assignFrom<ScalarHolder>(*this, h, Traits::kind, KindCheck<Traits>("h.").c_str()))
    value_ = source->value_;
}

// A boolean goes through `from_boolean` because the ORB's Boolean need not be a C++ type of its
// own, so a plain insertion could choose the wrong overload. The cast in the other branch selects
// the insertion for exactly the ORB type of this kind. The version plays no part.
template <class Traits>
bool ScalarHolder<Traits>::ToAny(CORBA::Any& out, UrlVersion /*version*/) const {
  if constexpr (std::is_same_v<Value, bool>)
    out <<= CORBA::Any::from_boolean(value_);
  else
    out <<= static_cast<typename KindOps<Traits>::Corba>(value_);
  return true;
}

// The result is true even when the any held no value of this kind, so a caller cannot learn from
// it whether anything was extracted.
template <class Traits>
bool ScalarHolder<Traits>::FromAny(const CORBA::Any& in) {
  if constexpr (std::is_same_v<Value, bool>) {
    // Starts at 0 and the extraction's result is not tested, so an any that yields no boolean
    // makes the value false.
    CORBA::Boolean octet = 0;
    in >>= CORBA::Any::to_boolean(octet);
    value_ = octet == 1;
  } else {
    typename KindOps<Traits>::Corba extracted = 0;
    // A long becomes 0 when the any holds none; the other kinds stay.
    if ((in >>= extracted) || Traits::kind == CORBA::tk_long) value_ = static_cast<Value>(extracted);
  }
  return true;
}

// `out` must be an initialised VARIANT, because VariantClear reads its type to free what it holds.
// The type and the value are set after that, since clearing resets the type. A kind without a
// VARIANT form reports an assertion, returns false and leaves `out` alone.
template <class Traits>
bool ScalarHolder<Traits>::ToVariant(VARIANT& out) const {
  if constexpr (KindOps<Traits>::variantType == 0) {
    ZEP_REPORT_ASSERTION("false");
    return false;
  } else {
    VariantClear(&out);
    out.vt = KindOps<Traits>::variantType;
    if constexpr (std::is_same_v<Value, bool>)
      out.boolVal = value_ ? VARIANT_TRUE : VARIANT_FALSE;
    else
      KindOps<Traits>::member(out) = value_;
    return true;
  }
}

// The type in `in.vt` is not looked at: the caller must pass a VARIANT that already has this
// kind's type, or the union is read through the wrong member.
template <class Traits>
bool ScalarHolder<Traits>::FromVariant(const VARIANT& in) {
  if constexpr (KindOps<Traits>::variantType == 0) {
    ZEP_REPORT_ASSERTION("false");
    return false;
  } else {
    // Just VARIANT_TRUE, which is -1, reads as true here; a `boolVal` of 1 gives false.
    if constexpr (std::is_same_v<Value, bool>)
      value_ = in.boolVal == VARIANT_TRUE;
    else
      value_ = KindOps<Traits>::member(in);
    return true;
  }
}

template <class Traits>
bool ScalarHolder<Traits>::ToString(SWCharString& out) const {
  if constexpr (std::is_floating_point_v<Value>)
    out = RealText(value_);
  else
    out = DecimalText(static_cast<int64_t>(value_));
  return true;
}

// Booleans are read as a 32-bit integer and then tested against zero, so "0" gives false and "2"
// gives true. When that integer cannot be parsed, the function returns false before it touches the
// value.
template <class Traits>
bool ScalarHolder<Traits>::FromString(const SWCharString& in) {
  if constexpr (std::is_floating_point_v<Value>) {
    return ParseReal(in.view(), value_);
  } else if constexpr (std::is_same_v<Value, bool>) {
    int32_t number = 0;
    if (!ParseInteger(in.view(), number)) return false;
    value_ = number != 0;
    return true;
  } else {
    // The 64-bit reader takes the empty text as 0, like the bag texts' reader.
    return ParseInteger(in.view(), value_, std::is_same_v<Value, int64_t>);
  }
}

// Orders two holders of the same class as -1, 0 or 1. A null pointer is reported and goes to the
// base compare, which reports again and answers -1.
template <class Traits>
int ScalarHolder<Traits>::compare(const TypeHolder* p) const {
  if (!p) {
    ZEP_REPORT_ASSERTION("p");
    return TypeHolder::compare(p);
  }
  // This reports a wrong kind but does not stop the comparison. The cast below decides, so a
  // holder of another class ends in the base compare with its -1.
  checkKind(*p, Traits::kind, KindCheck<Traits>("p->").c_str());
  auto* other = dynamic_cast<const ScalarHolder*>(p);
  if (!other) return TypeHolder::compare(p);
  if constexpr (std::is_same_v<Value, bool>) {
    // False sorts before true. With this value false and the other true the terms are 0 - 1 = -1;
    // the other way round they are 1 - 0 = 1, and equal values give 0.
    return static_cast<int>(!other->value_) - static_cast<int>(!value_);
  } else if constexpr (std::is_floating_point_v<Value>) {
    if (other->value_ > value_) return -1;
    return other->value_ == value_ ? 0 : 1;  // 1 also for a NaN on either side
  } else {
    return value_ < other->value_ ? -1 : (value_ == other->value_ ? 0 : 1);
  }
}

template <class Traits>
uint32_t ScalarHolder<Traits>::getSize() const {
  return KindOps<Traits>::size;
}

// The member definitions are in this source file, so other units depend on these instantiations to
// link. A new kind needs a KindOps specialisation above and a line here.
template class ScalarHolder<ShortTraits>;
template class ScalarHolder<LongTraits>;
template class ScalarHolder<UShortTraits>;
template class ScalarHolder<ULongTraits>;
template class ScalarHolder<FloatTraits>;
template class ScalarHolder<DoubleTraits>;
template class ScalarHolder<BoolTraits>;
template class ScalarHolder<LongLongTraits>;

}  // namespace detail

// The version 1 classes differ from the general ToString in passing a digit count of 6 to
// RealTextDigits, where the template calls RealText. A float is widened to double first.
bool FloatHolderV1::ToString(Dunlib400::SWCharString& out) const {
  out = detail::RealTextDigits(static_cast<double>(value()), 6);
  return true;
}

bool DoubleHolderV1::ToString(Dunlib400::SWCharString& out) const {
  out = detail::RealTextDigits(value(), 6);
  return true;
}

}  // namespace Zeplibhelper400
