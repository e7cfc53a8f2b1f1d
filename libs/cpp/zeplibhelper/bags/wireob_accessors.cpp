// CWireObject: the typed accessors of single values by property id.

#include <zeplibhelper/wireob.h>

#include <string>

#include <dunlib/logger.h>
#include <dunlib/oledate.h>
#include <zeplibhelper/wireobjectholder.h>

#include "bagtextcodec.h"
#include "wireob_accessors.h"

namespace Zeplibhelper400 {

using Dunlib400::SAsciiString;
using Dunlib400::SDateTime;
using Dunlib400::STimeZone;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

// Unsigned because the value doesn't fit a signed 32-bit integer. The two flags below are signed
// so that setters can combine them with their int32_t flags argument without a cast.
constexpr uint32_t kReadOnlyFlag = 0x80000000;
constexpr int32_t kDateTimeFlag = 0x10000000;
constexpr int32_t kBagFlag = 0x08000000;

// The setters ask this about the stored holder before they touch its value or flags, so a refused
// write leaves the property as it was.
bool IsReadOnly(const TypeHolder& h) { return (h.getFlag() & kReadOnlyFlag) != 0; }
// A date and a plain double share the DoubleHolder class, so this bit alone tells them apart.
bool IsDateTime(const TypeHolder& h) { return (h.getFlag() & static_cast<uint32_t>(kDateTimeFlag)) != 0; }
bool IsBag(const TypeHolder& h) { return (h.getFlag() & static_cast<uint32_t>(kBagFlag)) != 0; }
// Narrowed to the 16 bits in which detail::ReportSetter takes a kind.
int16_t KindOf(const TypeHolder& h) { return static_cast<int16_t>(h.getKind()); }

// The flags output is optional: null means that the caller doesn't want them. A read-only property
// shows up as a negative number, because bit 31 is the sign bit of int32_t.
void WriteFlags(const TypeHolder& h, int32_t* flags) {
  if (flags) *flags = static_cast<int32_t>(h.getFlag());
}

// The getters' wrong-kind report: the id in decimal, then the text.
void ReportNotOfType(int32_t id, const char* text) {
  // The text has to bring its own leading space: id 12 with " is not a property of type
  // CORBA_tk_long." gives "12 is not a property of type CORBA_tk_long."
  const std::string message = std::to_string(id) + text;
  Dunlib400::SAssert(__FILE__, __LINE__, "false", message.c_str());
}

// A stored nested-bag holder takes a new text and flags; 1 on success.
int SetBagText(TypeHolder& h, int32_t id, const SAsciiString& text, int32_t flags) {
  // The class decides here, not the ePropBag bit, which callers have tested already. On a mismatch
  // the holder keeps both its value and its flags.
  auto* holder = dynamic_cast<WireObjectHolder*>(&h);
  if (!holder) {
    detail::ReportSetter(id, u"SetPropBag() - wrong prop type! ProgBag expected!", KindOf(h));
    return 0;
  }
  holder->setValue(text);
  holder->setFlag(flags);
  return 1;
}

// The stored OLE date (UTC) as a date-time; no date, or one outside the
// dates there are, gives the empty date-time.
SDateTime DateTimeOf(double date) {
  SDateTime dateTime;
  // kNoDate is a marker and not a point in time, so it skips the conversion and the
  // default-constructed date-time is returned.
  if (date != CWireObject::kNoDate) Dunlib400::sicDATEToSDateTime(date, dateTime, Dunlib400::TZ_UTC);
  return dateTime;
}

// An OLE date read in `from` and written in `to`; unchanged when it has no
// counterpart (no date among them).
double ConvertDate(double date, const STimeZone& from, const STimeZone& to) {
  SDateTime dateTime;
  // Starts as the input, so a date that can't be read in `from` is returned as it came.
  double converted = date;
  // The date-time in the middle carries the zone change. For example 45000.5 (noon) read as UTC
  // and written for a zone one hour ahead gives about 45000.5417, which is 1/24 of a day more.
  if (Dunlib400::sicDATEToSDateTime(date, dateTime, from)) Dunlib400::sicSDateTimeToDATE(dateTime, converted, to);
  return converted;
}

}  // namespace

// The result of LookupProperty isn't examined, so the message is built even for an id without a
// name. For a property called Size and kind 3 the text starts "Property Name: Size Property Kind:
// 3 msg: ".
SWCharString detail::SetterMessage(int32_t id, std::u16string_view message, int16_t kind) {
  SWCharStringCI name;
  CWireObject::LookupProperty(id, name);
  std::u16string text = u"Property Name: ";
  text += name.view();
  // Zero is the default of ReportSetter and stands for "no kind given", so a holder whose own kind
  // is 0 is reported without the kind part too.
  if (kind != 0) {
    const std::string digits = std::to_string(kind);
    text += u" Property Kind: ";
    // to_string yields plain char digits, and the iterator form of append widens them one by one
    // to char16_t.
    text.append(digits.begin(), digits.end());
  }
  text += u" msg: ";
  text += message;
  return SWCharString(std::move(text));
}

// File and line are those of this function for every setter, so the message itself must name the
// setter that failed. Reporting doesn't end the setter: callers return 0 or throw on their own
// afterwards.
void detail::ReportSetter(int32_t id, std::u16string_view message, int16_t kind) {
  Dunlib400::SAssert(__FILE__, __LINE__, u"false", SetterMessage(id, message, kind).view());
}

// Gives the text that ReportSetter would report, without reporting it.
SWCharString CWireObject::BuildAssertMSG(int32_t id, const SWCharString& message, int16_t kind) {
  return detail::SetterMessage(id, message.view(), kind);
}

// --- getters

template <class Holder, class Value>
int CWireObject::GetScalar(int32_t id, Value& v, int32_t* flags, const char* notOfType) const {
  // Common path of the five plain getters: find the holder, check its class, then copy value and
  // flags. A missing property returns 0 silently, a wrong class returns 0 with a report, and in
  // both cases v and flags keep what the caller had in them.
  ConstHolderPtr h;
  if (!GetPropW(id, h)) return 0;
  const auto* holder = dynamic_cast<const Holder*>(h.get());
  if (!holder) {
    ReportNotOfType(id, notOfType);
    return 0;
  }
  // The cast allows the output type to differ from the holder's value type, as in GetPropBoolean,
  // which fills an int.
  v = static_cast<Value>(holder->value());
  WriteFlags(*h, flags);
  return 1;
}

// The holder class must match what is asked for. Numbers aren't widened or narrowed between kinds,
// so the caller has to pick the getter that fits the stored kind.
int CWireObject::GetPropLong(int32_t id, int32_t& v, int32_t* flags) const {
  return GetScalar<LongHolder>(id, v, flags, " is not a property of type CORBA_tk_long.");
}

int CWireObject::GetPropInt64(int32_t id, int64_t& v, int32_t* flags) const {
  return GetScalar<LongLongHolder>(id, v, flags, " is not a property of type CORBA_tk_longlong.");
}

int CWireObject::GetPropShort(int32_t id, int16_t& v, int32_t* flags) const {
  return GetScalar<ShortHolder>(id, v, flags, " is not a property of type CORBA_tk_short.");
}

// A date property passes the class check as well, since it lives in a DoubleHolder. The caller
// then gets the raw OLE date in UTC, or kNoDate, and can recognise it by the date bit in flags.
int CWireObject::GetPropDouble(int32_t id, double& v, int32_t* flags) const {
  return GetScalar<DoubleHolder>(id, v, flags, " is not a property of type CORBA_tk_double.");
}

int CWireObject::GetPropBoolean(int32_t id, int& v, int32_t* flags) const {
  return GetScalar<BoolHolder>(id, v, flags, " is not a property of type CORBA_tk_boolean.");
}

int CWireObject::GetPropDateTime(int32_t id, SDateTime& v, int32_t* flags) const {
  ConstHolderPtr h;
  if (!GetPropW(id, h)) return 0;
  const auto* holder = dynamic_cast<const DoubleHolder*>(h.get());
  // Both tests are needed: the class makes value() reachable, and the flag keeps a plain double
  // from being read as a date.
  if (!holder || !IsDateTime(*h)) {
    ReportNotOfType(id, " is not a property of type datatime.");
    return 0;
  }
  // A property that holds no date still counts as found: v becomes the empty date-time and the
  // result is 1.
  v = DateTimeOf(holder->value());
  WriteFlags(*h, flags);
  return 1;
}

// Accepts any kind whose holder can turn itself into text, so there is no wrong-kind report here.
// The flags are written before the conversion and are therefore set even when the result is 0.
int CWireObject::GetPropString(int32_t id, SWCharString& v, int32_t* flags) const {
  ConstHolderPtr h;
  if (!GetPropW(id, h)) return 0;
  WriteFlags(*h, flags);
  // Dates must be caught before ToString, which would be asked about a bare double. The stored UTC
  // time is shown in local time: 23:30:00 UTC reads 00:30:00 of the next day where the clock is
  // one hour ahead.
  if (IsDateTime(*h)) {
    const auto* holder = dynamic_cast<const DoubleHolder*>(h.get());
    if (!holder) return 0;
    v = DateTimeOf(holder->value()).Format(u"yyyy-MM-dd HH:mm:ss", Dunlib400::TZ_Local);
    return 1;
  }
  return h->ToString(v) ? 1 : 0;
}

// The holder does the conversion, in the form of URL_VERSION_3 whatever version this bag has. As
// in GetPropString, flags are filled even if the conversion fails.
int CWireObject::GetPropAny(int32_t id, CORBA::Any& v, int32_t* flags) const {
  ConstHolderPtr h;
  if (!GetPropW(id, h)) return 0;
  WriteFlags(*h, flags);
  return h->ToAny(v, TypeHolder::URL_VERSION_3) ? 1 : 0;
}

// The caller must pass an initialised VARIANT, because VariantClear reads its type to decide what
// to free.
int CWireObject::GetPropVARIANT(int32_t id, VARIANT& v, int32_t* flags, const STimeZone* zone) const {
  ConstHolderPtr h;
  if (!GetPropW(id, h)) return 0;
  WriteFlags(*h, flags);
  if (IsDateTime(*h)) {
    const auto* holder = dynamic_cast<const DoubleHolder*>(h.get());
    if (!holder) return 0;
    // Frees what v may own, such as a BSTR, before the union is overwritten; without this it would
    // leak.
    VariantClear(&v);
    v.vt = VT_DATE;
    // The stored date is in UTC. With a zone the caller gets it as that zone's time, without one
    // it gets the UTC value as it is.
    v.date = zone ? ConvertDate(holder->value(), Dunlib400::TZ_UTC, *zone) : holder->value();
    return 1;
  }
  if (h->ToVariant(v)) return 1;
  // A failed conversion hands back VT_EMPTY and not a half-filled VARIANT.
  VariantClear(&v);
  return 0;
}

// Works on properties with the ePropBag bit only, and each failure is silent. Flags are written
// last, so they change only together with a result of 1.
int CWireObject::GetPropURLString(int32_t id, SAsciiString& v, int32_t* flags) const {
  ConstHolderPtr h;
  if (!GetPropW(id, h) || !IsBag(*h)) return 0;
  const auto* holder = dynamic_cast<const WireObjectHolder*>(h.get());
  if (!holder || !holder->ToString(v)) return 0;
  WriteFlags(*h, flags);
  return 1;
}

// --- kind tests

int CWireObject::isStringProp(int32_t id) const {
  // The kind tests look at the stored kind and not at the holder class. An id that isn't in the
  // bag answers 0 without a report, so they can be used to probe before calling a getter.
  ConstHolderPtr h;
  return GetPropW(id, h) && h->getKind() == CORBA::tk_wstring ? 1 : 0;
}

int CWireObject::isLongProp(int32_t id) const {
  ConstHolderPtr h;
  return GetPropW(id, h) && h->getKind() == CORBA::tk_long ? 1 : 0;
}

int CWireObject::isBoolProp(int32_t id) const {
  ConstHolderPtr h;
  return GetPropW(id, h) && h->getKind() == CORBA::tk_boolean ? 1 : 0;
}

int CWireObject::isDateTimeProp(int32_t id) const {
  ConstHolderPtr h;
  // Tests the flag because the kind can't tell a date from a plain double.
  return GetPropW(id, h) && IsDateTime(*h) ? 1 : 0;
}

int CWireObject::isBagProp(int32_t id) const {
  ConstHolderPtr h;
  // Goes by the kind, while GetPropURLString and the text setters go by the ePropBag bit.
  return GetPropW(id, h) && h->getKind() == TypeHolder::tcPropBag ? 1 : 0;
}

// --- scalar setters

template <class Holder, class Value>
int CWireObject::SetScalar(int32_t id, Value v, int32_t flags, const char16_t* setter, const char16_t* holderName) {
  // A scalar marked as a bag would be taken for one by the methods that test IsBag, so the bit is
  // dropped: 0x18000000 becomes 0x10000000 and the date bit survives.
  flags &= ~kBagFlag;
  HolderPtr h;
  // A property that is there is updated in its own holder and keeps its class; to change the kind,
  // the property has to be removed first. Only a missing property gets a new holder.
  if (GetWriteProp(id, h)) {
    const std::u16string prefix = std::u16string(setter) + u"() - ";
    if (IsReadOnly(*h)) {
      detail::ReportSetter(id, prefix + u"can't update readonly property!");
      return 0;
    }
    auto* holder = dynamic_cast<Holder*>(h.get());
    if (!holder) {
      detail::ReportSetter(id, prefix + u"wrong prop type! " + holderName + u" expected!", KindOf(*h));
      return 0;
    }
    holder->setValue(v);
    holder->setFlag(flags);
    return 1;
  }
  // The overload is picked by the type of v, so Value decides which kind of holder is created.
  h = TypeHolder::CreateTypeHolder(v, TypeHolder::URL_VERSION_3);
  if (!h) return 0;
  h->setFlag(flags);
  // Value and flags are complete before the holder enters the bag.
  SetPropW(id, h);
  return 1;
}

int CWireObject::SetPropLong(int32_t id, int32_t v, int32_t flags) {
  return SetScalar<LongHolder>(id, v, flags, u"SetPropLong", u"LongHolder");
}

int CWireObject::SetPropInt64(int32_t id, int64_t v, int32_t flags) {
  return SetScalar<LongLongHolder>(id, v, flags, u"SetPropInt64", u"LongLongHolder");
}

int CWireObject::SetPropShort(int32_t id, int16_t v, int32_t flags) {
  return SetScalar<ShortHolder>(id, v, flags, u"SetPropShort", u"ShortHolder");
}

int CWireObject::SetPropDouble(int32_t id, const double& v, int32_t flags) {
  return SetScalar<DoubleHolder>(id, v, flags, u"SetPropDouble", u"DoubleHolder");
}

int CWireObject::SetPropBoolean(int32_t id, int v, int32_t flags) {
  // The comparison turns any nonzero int into true and also makes Value a bool, so that
  // CreateTypeHolder sees a bool and not an integer.
  return SetScalar<BoolHolder>(id, v != 0, flags, u"SetPropBoolean", u"BoolHolder");
}

int CWireObject::SetPropDateTime(int32_t id, const SDateTime& v, int32_t flags) {
  double date = kNoDate;
  // An empty date-time is stored as kNoDate. The second assignment covers a conversion that fails,
  // whatever it may have left in date; the setter still goes on and stores "no date".
  if (!v.IsEmpty() && !Dunlib400::sicSDateTimeToDATE(v, date, Dunlib400::TZ_UTC)) date = kNoDate;
  // The date bit is what makes GetPropDateTime accept the property later. SetScalar checks the
  // class only, so an existing plain double is accepted here as well.
  return SetScalar<DoubleHolder>(id, date, flags | kDateTimeFlag, u"SetPropDateTime", u"DoubleHolder");
}

// --- text, any, variant and holder setters

int CWireObject::SetPropString(int32_t id, const SWCharString& v, int32_t flags) {
  // For an existing property the checks run in order: read-only, nested bag, attempt to turn it
  // into a bag, wrong class. A stored number isn't converted from text; it is reported as the
  // wrong type.
  HolderPtr h;
  if (GetWriteProp(id, h)) {
    if (IsReadOnly(*h)) {
      detail::ReportSetter(id, u"SetPropString(SWCharString&) - can't update readonly property!");
      return 0;
    }
    if (IsBag(*h)) {
      SAsciiString text;  // a holder of another class is reported before a bad text
      // If the cast fails, && skips the narrowing and text stays empty. That is harmless, because
      // SetBagText repeats the cast and returns with its report before it uses the text.
      if (dynamic_cast<WireObjectHolder*>(h.get()) && !detail::NarrowBagText(v.view(), text)) {
        detail::ReportSetter(id, u"SetPropString() - the text is no property bag text!");
        return 0;
      }
      return SetBagText(*h, id, text, flags);
    }
    // The holder in place would still be a string holder, so the bit alone would promise a nested
    // bag that isn't there.
    if (flags & kBagFlag) {
      detail::ReportSetter(id,
                           u"SetPropString() - can't change property type from String to Property Bag just by "
                           u"setting ePropBag flag. Delete it and readd it",
                           KindOf(*h));
      return 0;
    }
    auto* holder = dynamic_cast<SWCharStringHolder*>(h.get());
    if (!holder) {
      detail::ReportSetter(id, u"SetPropString() - wrong prop type! SWCharStringHolder expected!", KindOf(*h));
      return 0;
    }
    holder->setValue(v);
    holder->setFlag(flags);
    return 1;
  }
  // Bag text is read into a nested bag with this object's own URL version, while plain text is
  // created with the fixed URL_VERSION_3. The flag must be tested here because it selects the kind
  // of holder and not just a bit on it.
  h = (flags & kBagFlag) ? TypeHolder::CreateTypeHolder(v, TypeHolder::tcPropBag, m_urlVersion, m_urlVersion)
                         : TypeHolder::CreateTypeHolder(v, TypeHolder::URL_VERSION_3);
  if (!h) return 0;
  h->setFlag(flags);
  SetPropW(id, h);
  return 1;
}

int CWireObject::SetPropString(int32_t id, const char16_t* v, int32_t flags) {
  // A null pointer is stored as the empty string; it doesn't remove the property.
  return SetPropString(id, SWCharString(v ? v : u""), flags);
}

int CWireObject::SetPropURLString(int32_t id, const SAsciiString& text, int32_t flags) {
  // The text is a bag by definition, so the caller needn't pass the bit.
  flags |= kBagFlag;
  HolderPtr h;
  if (GetWriteProp(id, h)) {
    if (IsReadOnly(*h)) {
      detail::ReportSetter(id, u"SetPropString(SWCharString&) - can't update readonly property!");
      return 0;
    }
    // Only an existing bag may be overwritten; even a string property is refused.
    if (!IsBag(*h)) {
      detail::ReportSetter(id, u"SetPropString(SWCharString&) - can't overwrite non propertybag!");
      return 0;
    }
    return SetBagText(*h, id, text, flags);
  }
  // The narrow-string overload makes the bag holder, again in this object's URL version.
  h = TypeHolder::CreateTypeHolder(text, m_urlVersion);
  if (!h) return 0;
  h->setFlag(flags);
  SetPropW(id, h);
  return 1;
}

int CWireObject::SetPropAny(int32_t id, const CORBA::Any& v, int32_t flags) {
  HolderPtr h;
  // The missing property is handled first here; below this block h is an existing holder. Without
  // a property in place, the content of the Any decides the kind of the new one.
  if (!GetWriteProp(id, h)) {
    h = TypeHolder::CreateTypeHolder(v);
    if (!h) {
      detail::ReportSetter(id, u"SetPropAny() - creation() can't convert from CORBA_Any!");
      return 0;
    }
    h->setFlag(flags);
    SetPropW(id, h);
    return 1;
  }
  if (IsReadOnly(*h)) {
    detail::ReportSetter(id, u"SetPropAny() - can't update readonly property!");
    return 0;
  }
  // The stored holder tries to take the value in. Flags follow only after it succeeded, so a
  // refused value doesn't change them.
  if (!h->FromAny(v)) {
    detail::ReportSetter(id, u"SetPropAny() - can't convert from CORBA_Any!");
    return 0;
  }
  h->setFlag(flags);
  return 1;
}

int CWireObject::SetPropVARIANT(int32_t id, const VARIANT& v, int32_t flags, const STimeZone* zone) {
  // Masking VT_BYREF lets one branch take both forms of a date: 0x4007 and 0x0007 both compare
  // equal to VT_DATE, which is 7. Which union member holds the date then depends on the masked
  // bit.
  if ((v.vt & ~VT_BYREF) == VT_DATE) {
    const bool byRef = (v.vt & VT_BYREF) != 0;
    if (byRef && !v.pdate) return 0;
    const double date = byRef ? *v.pdate : v.date;
    // Stored dates are UTC, so a value given in a zone is converted first; without a zone it is
    // taken to be UTC already. Going through SetPropDouble brings its read-only and class checks
    // along, and its name in their reports.
    return SetPropDouble(id, zone ? ConvertDate(date, *zone, Dunlib400::TZ_UTC) : date, flags | kDateTimeFlag);
  }
  HolderPtr h;
  if (GetWriteProp(id, h)) {
    if (IsReadOnly(*h)) {
      detail::ReportSetter(id, u"SetPropVARIANT() - can't update readonly property!");
      return 0;
    }
    if (!h->FromVariant(v)) {
      detail::ReportSetter(id, u"SetPropVARIANT() - can't convert from VARIANT!");
      return 0;
    }
    h->setFlag(flags);
    return 1;
  }
  if (flags & kBagFlag) {
    // Exact comparison: a BSTR passed by reference is refused too.
    if (v.vt != VT_BSTR) {
      detail::ReportSetter(id, u"SetPropVARIANT() - creation can't convert non-BSTR to propBag!");
      return 0;
    }
    // A null BSTR counts as an empty string by COM convention. Taking the length from SysStringLen
    // keeps characters that follow an embedded null.
    const std::u16string_view text = v.bstrVal ? std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal)) : u"";
    h = TypeHolder::CreateTypeHolder(SWCharString(text), TypeHolder::tcPropBag, m_urlVersion, m_urlVersion);
  } else {
    h = TypeHolder::CreateTypeHolder(v);
  }
  if (!h) {
    detail::ReportSetter(id, u"SetPropVARIANT() - creation can't convert from VARIANT!");
    return 0;
  }
  h->setFlag(flags);
  SetPropW(id, h);
  return 1;
}

// There is no flags argument, and the read-only test looks at the holder stored here, not at v. A
// missing property gets a new holder made from v, so v itself doesn't enter the bag.
int CWireObject::SetPropWireProp(int32_t id, const TypeHolder& v) {
  HolderPtr h;
  if (GetWriteProp(id, h)) {
    if (IsReadOnly(*h)) {
      detail::ReportSetter(id, u"SetPropWireProp() - can't update readonly property!");
      return 0;
    }
    *h = v;
    return 1;
  }
  h = TypeHolder::CreateTypeHolder(v, TypeHolder::URL_VERSION_0);
  if (!h) return 0;
  SetPropW(id, h);
  return 1;
}

}  // namespace Zeplibhelper400
