#ifndef ZEPLIBHELPER_TYPEHOLDER_H
#define ZEPLIBHELPER_TYPEHOLDER_H

// TypeHolder: one typed property value with its 32-bit flag word.
//
// Flag word: bits 0-5 the kind (the CORBA TCKind of the value, 63 for a
// nested bag), bits 6-11 the version delta, 12-15 reserved, 16-31 property
// flags (CWireObject::EnumPropOptions). The kind is fixed at construction.
//
// A holder is reference counted (CRefCount) and shared between bags: a holder
// that more than one owner can reach is never changed in place. MakeWritable
// is the one place that decides: a holder reached by exactly the bag's entry
// and the caller's pointer (count 2) is private; any other is first replaced
// in the entry by a copy.
//
// Conversions never throw: To*/From* return false when they cannot convert
// and leave their target as the holder class says. Misuse (a kind mismatch,
// a bit out of range) is reported as an assertion and then handled with the
// stated fallback. Holders have no lock; a private holder is used by one
// thread at a time.
//
//   CSmartRefCountPtr<TypeHolder> h = TypeHolder::CreateTypeHolder(int32_t{42}, TypeHolder::URL_VERSION_3);
//   SWCharString text;
//   h->ToString(text);                              // "42"
//   h->setPropBit(CWireObject::ePropReadOnly);

#include <cstdint>
#include <string_view>
#include <type_traits>

#include <omniORB4/CORBA.h>

#include <dunlib/narrowstring.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <win/oleauto.h>

namespace Zeplibhelper400 {

class TypeHolder : public Dunlib400::CRefCount {
 public:
  // The text form of a bag and of the holders made for it; 0 lets the
  // factories choose (see CreateTypeHolder).
  enum UrlVersion : int32_t { URL_VERSION_0 = 0, URL_VERSION_1 = 1, URL_VERSION_2 = 2, URL_VERSION_3 = 3 };

  static constexpr uint32_t BITMASK_NOTVERSIONDELTA = 0xFFFFF03F;
  // The kind of a nested property bag.
  static constexpr CORBA::TCKind tcPropBag = static_cast<CORBA::TCKind>(63);

  ~TypeHolder() override = default;

  // The UrlVersion matters only to nested-bag holders.
  virtual bool ToAny(CORBA::Any& out, UrlVersion version) const = 0;
  // `out` must be an initialised variant; it is cleared before it is set.
  virtual bool ToVariant(VARIANT& out) const = 0;
  virtual bool ToString(Dunlib400::SWCharString& out) const = 0;
  virtual bool FromAny(const CORBA::Any& in) = 0;
  virtual bool FromVariant(const VARIANT& in) = 0;
  virtual bool FromString(const Dunlib400::SWCharString& in) = 0;

  // Every holder class assigns from a holder of its own kind; this one
  // reports the misuse and ends the process.
  virtual TypeHolder& operator=(const TypeHolder& h);
  // Negative, 0 or positive. The base reports the assertion "false" and gives -1.
  virtual int compare(const TypeHolder* p) const;
  virtual int compareNoCase(const TypeHolder* p) const;
  // An estimate of the bytes the holder takes.
  virtual uint32_t getSize() const;

  // The holder's element in the bag texts (wireob.h), in its class's
  // version: the named form for the version 2 and 1 classes, the compact
  // form otherwise. Flags written: (flag word | forceOn) & mask. An any
  // writes nothing.
  virtual void EncodeAndAppendToString(Dunlib400::SAsciiString& text, int32_t id, uint32_t mask,
                                       uint32_t forceOn) const;
  void EncodeAndAppendToString(Dunlib400::SAsciiString& text, int32_t id) const;
  // The version-1 element tail: "," the flag word without bits 0-11 and-ed
  // with mask, in signed decimal, "," the kind.
  virtual void AppendStringFlagKind(Dunlib400::SWCharString& text, uint32_t mask) const;
  void AppendStringFlagKind(Dunlib400::SWCharString& text) const;

  CORBA::TCKind getKind() const noexcept { return static_cast<CORBA::TCKind>(flags_ & BITMASK_KIND); }
  // Without the kind bits; with `withoutVersionDelta` also without bits 6-11.
  uint32_t getFlag(bool withoutVersionDelta = false) const noexcept {
    return flags_ & (withoutVersionDelta ? 0xFFFFF000u : 0xFFFFFFC0u);
  }
  // Bits 6-31 become those of `flags`; the kind stays (kind bits in `flags`
  // are reported and ignored). A nested-bag holder (kind tcPropBag) keeps the
  // bag flag (bit 27) through every change of its flag word, so it never
  // travels as a string.
  void setFlag(int32_t flags);
  void clearFlag() noexcept;
  // Bits 16-31 only; others are reported and change nothing.
  void setPropBit(int16_t bit);
  void unsetPropBit(int16_t bit);
  bool isPropBitSet(int16_t bit) const;
  uint16_t getVersionDelta() const noexcept {
    return static_cast<uint16_t>((flags_ & BITMASK_VERSIONDELTA) >> STARTBIT_VERSIONDELTA);
  }
  // Values above 63 are reported; their low 6 bits are kept.
  void setVersionDelta(uint16_t versionDelta);

  bool operator==(const TypeHolder& other) const { return compare(&other) == 0; }
  bool operator!=(const TypeHolder& other) const { return compare(&other) != 0; }
  bool operator<(const TypeHolder& other) const { return compare(&other) < 0; }
  bool operator>(const TypeHolder& other) const { return compare(&other) > 0; }
  bool operator<=(const TypeHolder& other) const { return compare(&other) <= 0; }
  bool operator>=(const TypeHolder& other) const { return compare(&other) >= 0; }

  // Factories; each gives null when the holder cannot be made. From a value:
  // the version 3 class, or the version 2 class when `u` is below 3 (float
  // and double: version 1 when `u` is 0 or 1). The flag word is the kind alone.
  using Ptr = Dunlib400::CSmartRefCountPtr<TypeHolder>;
  static Ptr CreateTypeHolder(int32_t value, UrlVersion u);
  static Ptr CreateTypeHolder(uint32_t value, UrlVersion u);
  static Ptr CreateTypeHolder(int16_t value, UrlVersion u);
  static Ptr CreateTypeHolder(uint16_t value, UrlVersion u);
  static Ptr CreateTypeHolder(bool value, UrlVersion u);
  static Ptr CreateTypeHolder(int64_t value, UrlVersion u);
  static Ptr CreateTypeHolder(double value, UrlVersion u);
  static Ptr CreateTypeHolder(float value, UrlVersion u);
  static Ptr CreateTypeHolder(const Dunlib400::SWCharString& value, UrlVersion u);
  static Ptr CreateTypeHolder(const char16_t* value, UrlVersion u);
  // A version 3 string holder of the text widened character by character.
  static Ptr CreateTypeHolder(const char* value);
  // A copy of `h` (flags and value) of the class for h's kind and `u`:
  // u 1 and 2 the version 2 class (float and double: u 1 the version 1
  // class), u 0, 3 and others the version 3 class.
  static Ptr CreateTypeHolder(const TypeHolder& h, UrlVersion u);
  // A version 3 holder of the any's value: the scalar and wstring kinds get
  // their holder, every other kind a CORBA_AnyHolder with a copy of the any.
  static Ptr CreateTypeHolder(const CORBA::Any& value);
  // A version 3 holder of VT_I2, VT_I4, VT_R4, VT_R8, VT_BSTR, VT_BOOL,
  // VT_UI2 or VT_UI4, also by reference; null for other types.
  static Ptr CreateTypeHolder(const VARIANT& value);
  // A nested-bag holder of a bag text: WireObjectHolderV2 for u 2,
  // WireObjectHolderV1 below 2, WireObjectHolder otherwise.
  static Ptr CreateTypeHolder(const Dunlib400::SAsciiString& bagText, UrlVersion u);
  // A holder of class version u from one element of a compact or named text
  // of version textVersion: the kind comes from the flags field, the value
  // from the value field (a nested bag's text without its braces). Null for
  // kind 0, a field that does not read, a value that does not convert.
  static Ptr CreateTypeHolder(std::string_view value, std::string_view flags, UrlVersion u, UrlVersion textVersion);
  // A holder of `kind` (63 or -1: a nested bag) from a decoded value text;
  // string holders are version 3 whatever u is. Null when the text does not
  // convert; the flag word is the kind alone.
  static Ptr CreateTypeHolder(const Dunlib400::SWCharString& valueText, CORBA::TCKind kind, UrlVersion u,
                              UrlVersion textVersion);

  // The text fields of the compact form. Appends "," and the digits of w.
  static void Int32uToBase64(Dunlib400::SAsciiString& text, uint32_t w);
  // The word of a flags field (without its ","); 0 when it does not read
  // (more than five digits, a character outside the alphabet).
  static uint32_t Base64ToInt32u(std::string_view digits);
  // The id of an id field of a text of textVersion (1, 2: a URL-encoded
  // name; 3: the compact field); 0 when it does not read.
  static int32_t DecodePropertyId(std::string_view field, UrlVersion textVersion);

  // The holder in `slot` (a bag's entry) ready to be changed: the same one
  // when the entry and the returned pointer are its only references, else a
  // copy (CreateTypeHolder with version 0) that replaces it in `slot`.
  static Ptr MakeWritable(Ptr& slot);

 protected:
  static constexpr uint32_t BITMASK_KIND = 0x0000003F;
  static constexpr uint32_t BITMASK_VERSIONDELTA = 0x00000FC0;
  static constexpr uint32_t STARTBIT_VERSIONDELTA = 6;
  static constexpr uint32_t BITMASK_UNUSED = 0x0000F000;
  static constexpr uint32_t BITMASK_PROPFLAGS = 0xFFFF0000;
  static constexpr uint32_t STARTBIT_PROPFLAGS = 16;
  static constexpr uint32_t BITMASK_BAG = 0x08000000;

  explicit TypeHolder(CORBA::TCKind kind) { setKind(kind); }
  // A fresh reference count, the same flag word.
  TypeHolder(const TypeHolder& other) : CRefCount(), flags_(other.flags_) {}
  void setKind(CORBA::TCKind kind);
  // Reports "CORBA_tk_<kind> == <operand>getKind()" when `h` is not of
  // `kind`; true when it is.
  static bool checkKind(const TypeHolder& h, CORBA::TCKind kind, const char* operand);
  // Appends Int32uToBase64 of (flag word | forceOn) & mask.
  void FlagsToBase64(Dunlib400::SAsciiString& text, uint32_t mask, uint32_t forceOn) const;
  // Appends "&", the compact id field and, when withValue, "="; returns
  // withValue. A dynamic id without a name gets an empty field (reported).
  static bool EncodePropertyId(Dunlib400::SAsciiString& text, int32_t id, bool withValue);
  // Appends "&", the URL-encoded name and "=" (an empty name, reported, when the id has none).
  static void EncodePropertyId_V2(Dunlib400::SAsciiString& text, int32_t id);

 private:
  void KeepBagFlag() noexcept;

  uint32_t flags_ = 0;
};

// Estimates of the heap bytes of a string's buffer, used by getSize.
uint32_t GetStringAllocSize(const Dunlib400::SWCharString& text);
uint32_t GetStringAllocSize(const Dunlib400::SAsciiString& text);

namespace detail {

// A holder of one Value of kind Kind. Assignment from a holder of the same
// class (or a subclass) copies bits 6-31 of the flag word and the value;
// from any other holder it changes nothing (another kind is reported).
template <class Value, CORBA::TCKind Kind>
class ValueHolder : public TypeHolder {
 public:
  // Scalars go by value, the others by reference.
  using Arg = std::conditional_t<std::is_arithmetic_v<Value>, Value, const Value&>;

  ValueHolder() : TypeHolder(Kind) {}
  explicit ValueHolder(Arg value) : TypeHolder(Kind), value_(value) {}
  explicit ValueHolder(const TypeHolder& h) : TypeHolder(Kind) { assign(h); }
  ValueHolder(const ValueHolder& other) = default;
  ValueHolder& operator=(const ValueHolder& other) {
    assign(other);
    return *this;
  }
  TypeHolder& operator=(const TypeHolder& h) override {
    assign(h);
    return *this;
  }

  Arg value() const noexcept { return value_; }
  void setValue(Arg value) noexcept(std::is_arithmetic_v<Value>) { value_ = value; }

 protected:
  Value value_{};

 private:
  void assign(const TypeHolder& h) {
    if (&h == this) return;
    checkKind(h, Kind, "h.");
    if (auto* source = dynamic_cast<const ValueHolder*>(&h)) {
      setFlag(static_cast<int32_t>(h.getFlag()));
      value_ = source->value_;
    }
  }
};

// The scalar holders:
//  - compare: numeric order (float and double: 1 also when either is NaN;
//    bool: false before true); another class gives the base's -1;
//  - FromVariant reads the member of its own type without looking at vt.
template <class Value, CORBA::TCKind Kind>
class ScalarHolder : public ValueHolder<Value, Kind> {
 public:
  using ValueHolder<Value, Kind>::ValueHolder;
  using ValueHolder<Value, Kind>::operator=;
  using UrlVersion = TypeHolder::UrlVersion;

  bool ToAny(CORBA::Any& out, UrlVersion version) const override;
  bool ToVariant(VARIANT& out) const override;
  bool ToString(Dunlib400::SWCharString& out) const override;
  bool FromAny(const CORBA::Any& in) override;
  bool FromVariant(const VARIANT& in) override;
  bool FromString(const Dunlib400::SWCharString& in) override;
  int compare(const TypeHolder* p) const override;
  uint32_t getSize() const override;
};

extern template class ScalarHolder<int16_t, CORBA::tk_short>;
extern template class ScalarHolder<int32_t, CORBA::tk_long>;
extern template class ScalarHolder<uint16_t, CORBA::tk_ushort>;
extern template class ScalarHolder<uint32_t, CORBA::tk_ulong>;
extern template class ScalarHolder<float, CORBA::tk_float>;
extern template class ScalarHolder<double, CORBA::tk_double>;
extern template class ScalarHolder<bool, CORBA::tk_boolean>;
extern template class ScalarHolder<int64_t, CORBA::tk_longlong>;

// A class of the version 2 and 1 texts: its version 3 class Base, told
// apart by type only (the text element it writes).
template <class Base>
class OlderTextHolder : public Base {
 public:
  using Base::Base;
  using Base::operator=;
};

// Version 1 of float and double: the text is printf's "%.6g" of the value
// (as a double).
template <class Base>
class SixDigitTextHolder : public Base {
 public:
  using Base::Base;
  using Base::operator=;
  bool ToString(Dunlib400::SWCharString& out) const override;
};

}  // namespace detail

// Kind 2, signed 16-bit.
using ShortHolder = detail::ScalarHolder<int16_t, CORBA::tk_short>;
// Kind 3, signed 32-bit; FromAny of an any without a long sets 0.
using LongHolder = detail::ScalarHolder<int32_t, CORBA::tk_long>;
// Kind 4, unsigned 16-bit.
using UShortHolder = detail::ScalarHolder<uint16_t, CORBA::tk_ushort>;
// Kind 5, unsigned 32-bit.
using ULongHolder = detail::ScalarHolder<uint32_t, CORBA::tk_ulong>;
// Kind 6, 32-bit float; text is the shortest that reads back.
using FloatHolder = detail::ScalarHolder<float, CORBA::tk_float>;
// Kind 7, 64-bit double (a date-time when the bag's flag says so).
using DoubleHolder = detail::ScalarHolder<double, CORBA::tk_double>;
// Kind 8; "1"/"0" as text, VARIANT_TRUE (-1) only is true in a variant,
// and an any gives true only for the octet 1.
using BoolHolder = detail::ScalarHolder<bool, CORBA::tk_boolean>;
// Kind 23, signed 64-bit; no VARIANT form (ToVariant and FromVariant report and fail).
using LongLongHolder = detail::ScalarHolder<int64_t, CORBA::tk_longlong>;

// Kind 27, a wide string (shares the SWCharString buffer). FromVariant takes
// VT_BSTR only; compareNoCase compares without case.
class SWCharStringHolder : public detail::ValueHolder<Dunlib400::SWCharString, CORBA::tk_wstring> {
 public:
  using ValueHolder::ValueHolder;
  using ValueHolder::operator=;
  explicit SWCharStringHolder(const char16_t* value) : ValueHolder(Dunlib400::SWCharString(value)) {}

  bool ToAny(CORBA::Any& out, UrlVersion version) const override;
  bool ToVariant(VARIANT& out) const override;
  bool ToString(Dunlib400::SWCharString& out) const override;
  bool FromAny(const CORBA::Any& in) override;
  bool FromVariant(const VARIANT& in) override;
  bool FromString(const Dunlib400::SWCharString& in) override;
  int compare(const TypeHolder* p) const override;
  int compareNoCase(const TypeHolder* p) const override;
  uint32_t getSize() const override;
};

// Kind 11, an owned copy of an any; it has no VARIANT or text form and
// FromAny refuses (the any is set through setValue).
class CORBA_AnyHolder : public detail::ValueHolder<CORBA::Any, CORBA::tk_any> {
 public:
  using ValueHolder::ValueHolder;
  using ValueHolder::operator=;

  bool ToAny(CORBA::Any& out, UrlVersion version) const override;
  bool ToVariant(VARIANT& out) const override;
  bool ToString(Dunlib400::SWCharString& out) const override;
  bool FromAny(const CORBA::Any& in) override;
  bool FromVariant(const VARIANT& in) override;
  bool FromString(const Dunlib400::SWCharString& in) override;
  uint32_t getSize() const override;
};

// The classes that differ from their version 3 class only in the text
// element they write (versions 2 and 1 of the bag texts).
using ShortHolderV2 = detail::OlderTextHolder<ShortHolder>;
using LongHolderV2 = detail::OlderTextHolder<LongHolder>;
using UShortHolderV2 = detail::OlderTextHolder<UShortHolder>;
using ULongHolderV2 = detail::OlderTextHolder<ULongHolder>;
using BoolHolderV2 = detail::OlderTextHolder<BoolHolder>;
using LongLongHolderV2 = detail::OlderTextHolder<LongLongHolder>;
using SWCharStringHolderV2 = detail::OlderTextHolder<SWCharStringHolder>;
using FloatHolderV2 = detail::OlderTextHolder<FloatHolder>;
using DoubleHolderV2 = detail::OlderTextHolder<DoubleHolder>;
using FloatHolderV1 = detail::SixDigitTextHolder<FloatHolderV2>;
using DoubleHolderV1 = detail::SixDigitTextHolder<DoubleHolderV2>;

extern template class detail::SixDigitTextHolder<FloatHolderV2>;
extern template class detail::SixDigitTextHolder<DoubleHolderV2>;

}  // namespace Zeplibhelper400

#endif
