// The holder factories from text: one element of a compact or named text, a
// decoded value text of a given kind, a nested bag's text.

#include <zeplibhelper/typeholder.h>

#include <new>
#include <string>

#include <dunlib/namevaluepairs.h>
#include <dunlib/neutralstring.h>
#include <dunlib/stringconv.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/wireobjectholder.h>

#include "assertreport.h"
#include "../bags/bagtextcodec.h"
#include "typeholder_parse.h"

namespace Zeplibhelper400 {

using Dunlib400::CNameValuePairs;
using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;
using Ptr = TypeHolder::Ptr;

namespace {

// Bit 27 lies outside the kind bits, so it stays in the flags that CreateElementHolder hands to
// setFlag.
constexpr uint32_t kBagFlag = 0x08000000;
// The low six bits carry the kind, 0 to 63; the bits above them are the holder's own flags.
constexpr uint32_t kKindMask = 0x3F;

void ReportInvalidKind(int kind) {
  ZEP_REPORT_ASSERTION("false", std::to_string(kind) +
                                    " type is invalid - TypeHolder::CreateTypeHolder(const SWCharString& "
                                    "stringValue, CORBA_TCKind kind) ");
}

// The holder of one integer-like kind, or null when the text does not read:
// an element's field (the empty field is 0), or a decoded version-1 value.
template <class T>
Ptr IntegerHolder(std::string_view field, TypeHolder::UrlVersion u) {
  // T does two jobs: it sets the range the text is read into and picks the CreateTypeHolder
  // overload, so int16_t ends in a short holder and int64_t in a long long holder.
  T value{};
  if (!Dunlib400::StringConvToInteger(field, value)) return Ptr();
  return TypeHolder::CreateTypeHolder(value, u);
}

// Same steps for wide text, but through SWCharStringConv. Do not assume here that an empty text
// reads as 0, as it does for an element's field.
template <class T>
Ptr IntegerHolder(std::u16string_view text, TypeHolder::UrlVersion u) {
  T value{};
  if (!Dunlib400::SWCharStringConv::FromString(text, value)) return Ptr();
  return TypeHolder::CreateTypeHolder(value, u);
}

// The two versions are independent: textVersion says how the number is written, u says which
// generation of holder is made. The same text can therefore be read by the version 1 rules and
// still give a newer holder.
template <class Real, class View>
Ptr RealHolder(View text, TypeHolder::UrlVersion u, TypeHolder::UrlVersion textVersion) {
  Real value{};
  bool read = false;
  if (textVersion == TypeHolder::URL_VERSION_1) {
    // Has to be decided at compile time, because each converter takes only its own character
    // width.
    if constexpr (std::is_same_v<View, std::string_view>) {
      read = Dunlib400::SAnsiStringConv::FromString(text, value);
    } else {
      read = Dunlib400::SWCharStringConv::FromString(text, value);
    }
  } else {
    read = Dunlib400::NeutralStringToReal(text, value);
  }
  // A text that does not read gives null, not a holder of 0.
  return read ? TypeHolder::CreateTypeHolder(value, u) : Ptr();
}

// The version picks the class: exactly 2 gives V2, anything lower V1, anything higher the current
// holder. Running out of memory becomes null; any other exception from a constructor goes on to
// the caller.
Ptr MakeBagHolder(const SAsciiString& text, TypeHolder::UrlVersion u) {
  try {
    if (u == TypeHolder::URL_VERSION_2) return Ptr(new WireObjectHolderV2(text));
    if (u < TypeHolder::URL_VERSION_2) return Ptr(new WireObjectHolderV1(text));
    return Ptr(new WireObjectHolder(text));
  } catch (const std::bad_alloc&) {
    return Ptr();
  }
}

}  // namespace

Ptr TypeHolder::CreateTypeHolder(const SAsciiString& bagText, UrlVersion u) { return MakeBagHolder(bagText, u); }

Ptr TypeHolder::CreateTypeHolder(std::string_view value, std::string_view flagsField, UrlVersion u,
                                 UrlVersion textVersion) {
  // An unreadable flags field ends in null before the value is looked at; it is not taken as 0.
  const std::optional<uint32_t> flags = detail::ParseFlagsField(flagsField);
  return flags ? detail::CreateElementHolder(value, *flags, u, textVersion) : Ptr();
}

Ptr detail::CreateElementHolder(std::string_view value, uint32_t flags, TypeHolder::UrlVersion u,
                                TypeHolder::UrlVersion textVersion) {
  // The bag flag overrides the low six bits: flags 0x08000003 give kind 63, not 3.
  const uint32_t kind = (flags & kBagFlag) ? 63 : (flags & kKindMask);
  Ptr holder;
  switch (kind) {
    // Kind 0 gives null quietly, whereas an unknown kind is reported as well.
    case 0: return Ptr();
    case CORBA::tk_short: holder = IntegerHolder<int16_t>(value, u); break;
    case CORBA::tk_long: holder = IntegerHolder<int32_t>(value, u); break;
    case CORBA::tk_ushort: holder = IntegerHolder<uint16_t>(value, u); break;
    case CORBA::tk_ulong: holder = IntegerHolder<uint32_t>(value, u); break;
    case CORBA::tk_longlong: holder = IntegerHolder<int64_t>(value, u); break;
    case CORBA::tk_float: holder = RealHolder<float>(value, u, textVersion); break;
    case CORBA::tk_double: holder = RealHolder<double>(value, u, textVersion); break;
    case CORBA::tk_boolean: {
      uint32_t number = 0;
      // Any non-zero number is true, so "2" reads as true. The comparison also yields a bool,
      // which selects the boolean overload.
      if (Dunlib400::StringConvToInteger(value, number)) holder = TypeHolder::CreateTypeHolder(number != 0, u);
      break;
    }
    case CORBA::tk_wstring: {
      SWCharString text;
      // Only strings are URL-decoded at this level; a bag's text goes to its holder's constructor
      // as it stands.
      if (CNameValuePairs::URLStrDecode(value, text)) holder = TypeHolder::CreateTypeHolder(text, u);
      break;
    }
    case 63: holder = MakeBagHolder(SAsciiString(value), u); break;
    default: ReportInvalidKind(static_cast<int>(kind)); return Ptr();
  }
  // The kind bits are cleared first because the holder already knows its kind: 0x08000003 is
  // stored as 0x08000000.
  if (holder) holder->setFlag(static_cast<int32_t>(flags & ~kKindMask));
  return holder;
}

// Works on a text that is already decoded, so nothing is URL-decoded here. There is no flags field
// either, and the new holder's flags are not set.
Ptr TypeHolder::CreateTypeHolder(const SWCharString& valueText, CORBA::TCKind kind, UrlVersion u,
                                 UrlVersion textVersion) {
  const std::u16string_view text = valueText.view();
  // Compared as an int because the bag kinds 63 and -1 are written as plain numbers below.
  const int number = static_cast<int>(kind);
  switch (number) {
    case CORBA::tk_short: return IntegerHolder<int16_t>(text, u);
    case CORBA::tk_long: return IntegerHolder<int32_t>(text, u);
    case CORBA::tk_ushort: return IntegerHolder<uint16_t>(text, u);
    case CORBA::tk_ulong: return IntegerHolder<uint32_t>(text, u);
    case CORBA::tk_longlong: return IntegerHolder<int64_t>(text, u);
    case CORBA::tk_float: return RealHolder<float>(text, u, textVersion);
    case CORBA::tk_double: return RealHolder<double>(text, u, textVersion);
    case CORBA::tk_boolean: {
      int32_t value = 0;
      if (!Dunlib400::SWCharStringConv::FromString(text, value)) return Ptr();
      return CreateTypeHolder(value != 0, u);
    }
    case CORBA::tk_wstring: return CreateTypeHolder(valueText, URL_VERSION_3);
    case 63:
    // -1 also means a bag here; the element form cannot meet it, since its kind is masked to 0 to
    // 63.
    case -1: {
      SAsciiString bagText;
      // A character outside 7-bit ASCII makes the text no bag text, so the result is null.
      if (!detail::NarrowBagText(text, bagText)) return Ptr();
      return MakeBagHolder(bagText, u);
    }
    // Kind 0 lands here too and is reported, unlike in CreateElementHolder.
    default: ReportInvalidKind(number); return Ptr();
  }
}

}  // namespace Zeplibhelper400
