/*
 * Writes one property of a bag as URL-style text: the id or name, the value, then flags and kind.
 * The narrow path goes through PendingText, which lets PutCompactElement take back a half-written
 * element when a name or value is missing; PutValue picks the text by the holder's kind.
 * ElementFormOf tells which form a holder's class calls for, and the caller passes a form in. The
 * wide path builds name and value first and appends them only when both exist.
 */
#include "bagelement.h"

#include <charconv>

#include <dunlib/namevaluepairs.h>
#include <dunlib/neutralstring.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/wireobjectholder.h>

#include "assertreport.h"
#include "bagtextcodec.h"
#include "../values/holdercast.h"

namespace Zeplibhelper400::detail {

using Dunlib400::CNameValuePairs;
using Dunlib400::NeutralString;
using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

template <class Holder>
const Holder* As(const TypeHolder& holder) {
  return HolderAs<Holder>(holder);
}

bool IsVersionOneReal(const TypeHolder& holder) {
  return As<FloatHolderV1>(holder) || As<DoubleHolderV1>(holder);
}

// The number text of a real: the version-1 classes write their own short
// text, the others the neutral text that reads back exactly.
void PutRealText(PendingText& text, const TypeHolder& holder) {
  const DoubleHolder* exact = nullptr;
  if (IsExactly<DoubleHolder>(holder)) {
    // The exact class is tested first, which makes the static_cast valid. Version-1 reals are
    // sorted out before the DoubleHolder test, so that they reach the ToString text below.
    exact = &static_cast<const DoubleHolder&>(holder);
  } else if (!IsVersionOneReal(holder)) {
    exact = As<DoubleHolder>(holder);
    if (!exact) {
      if (const auto* typed = As<FloatHolder>(holder)) {
        NeutralString::AppendNumber(text.flush(), typed->value(), 15);
        return;
      }
    }
  }
  if (exact) {
    // The number is written straight into the reserved room, and commit takes the end of what was
    // written.
    text.commit(NeutralString::WriteNumber(text.room(NeutralString::kNumberRoom), exact->value()));
    return;
  }
  SWCharString number;
  holder.ToString(number);
  std::string& out = text.flush().modify();
  // Narrowing each character is lossless only because number text is ASCII.
  for (char16_t c : number.view()) out += static_cast<char>(c);
}

// An integer-like holder's value, read without a text detour when the class is known.
template <class Holder>
bool IntegerValue(const TypeHolder& holder, int64_t& value) {
  if (const Holder* typed = As<Holder>(holder)) {
    value = static_cast<int64_t>(typed->value());
    return true;
  }
  return false;
}

// Widens each listed kind to 64 bits, so one decimal writer serves them all; true becomes 1. A
// holder of a listed kind but another class gives false, and PutValue then ends without a value.
bool IntegerOf(const TypeHolder& holder, int64_t& value) {
  switch (holder.getKind()) {
    case CORBA::tk_short: return IntegerValue<ShortHolder>(holder, value);
    case CORBA::tk_long: return IntegerValue<LongHolder>(holder, value);
    case CORBA::tk_ushort: return IntegerValue<UShortHolder>(holder, value);
    case CORBA::tk_ulong: return IntegerValue<ULongHolder>(holder, value);
    case CORBA::tk_longlong: return IntegerValue<LongLongHolder>(holder, value);
    case CORBA::tk_boolean: return IntegerValue<BoolHolder>(holder, value);
    default: return false;
  }
}

// Puts "=" and the value, or (compact form) nothing for a left-out value.
// False when the holder has no value text.
bool PutValue(PendingText& text, const TypeHolder& holder, bool compact) {
  const CORBA::TCKind kind = holder.getKind();
  if (kind == TypeHolder::tcPropBag) {
    const auto* nested = As<WireObjectHolder>(holder);
    if (!nested) return false;
    text.put('=');
    text.put('{');
    // A failure here leaves "={" behind; PutCompactElement rolls the whole element back.
    if (!nested->AppendValueText(text.flush())) return false;
    text.put('}');
    return true;
  }
  int64_t integer = 0;
  if (IntegerOf(holder, integer)) {
    // In the compact form 0, false and the empty string are left out together with their "=".
    // Reals are written even when 0.
    if (compact && integer == 0) return true;
    text.put('=');
    PutDecimal(text, integer);
    return true;
  }
  if (kind == CORBA::tk_wstring) {
    const auto* typed = As<SWCharStringHolder>(holder);
    if (!typed) return false;
    if (compact && typed->value().isEmpty()) return true;
    text.put('=');
    if (compact) {
      CNameValuePairs::URLStrEncodeAppend3(text.flush(), typed->value().view());
    } else {
      CNameValuePairs::URLStrEncodeAppend(text.flush(), typed->value().view());
    }
    return true;
  }
  if (kind == CORBA::tk_double || kind == CORBA::tk_float) {
    text.put('=');
    PutRealText(text, holder);
    return true;
  }
  return false;
}

}  // namespace

// A single match with a version-2 class selects URL_VERSION_2; any other holder gets
// URL_VERSION_3.
TypeHolder::UrlVersion ElementFormOf(const TypeHolder& holder) {
  const bool older = As<ShortHolderV2>(holder) || As<LongHolderV2>(holder) || As<UShortHolderV2>(holder) ||
                     As<ULongHolderV2>(holder) || As<BoolHolderV2>(holder) || As<LongLongHolderV2>(holder) ||
                     As<SWCharStringHolderV2>(holder) || As<FloatHolderV2>(holder) || As<DoubleHolderV2>(holder) ||
                     As<WireObjectHolderV2>(holder);
  return older ? TypeHolder::URL_VERSION_2 : TypeHolder::URL_VERSION_3;
}

void PutDecimal(PendingText& text, int64_t value) {
  constexpr std::size_t kMaxDigits = 20;  // "-9223372036854775808"
  char* const digits = text.room(kMaxDigits);
  // 20 characters hold the sign and 19 digits of the smallest int64_t, so to_chars cannot run out
  // of room and its error code needs no check.
  text.commit(std::to_chars(digits, digits + kMaxDigits, value).ptr);
}

void AppendDecimal(SAsciiString& text, int64_t value) {
  PendingText pending(text);
  PutDecimal(pending, value);
  // Moves what is still pending into text before the result is used.
  pending.flush();
}

bool PutCompactElement(PendingText& text, const TypeHolder& holder, int32_t id, uint32_t mask, uint32_t forceOn,
                       TypeHolder::UrlVersion form) {
  // Everything after this mark is dropped on failure, so the text never keeps a lone "&" or a name
  // without its value. In the compact form a long of 5 gives "&", the id field, "=5" and the
  // flags; a long of 0 gives the same without "=5".
  const std::size_t start = text.mark();
  const bool compact = form != TypeHolder::URL_VERSION_2;
  text.put('&');
  const bool named = compact ? PutPropertyIdField(text, id) : AppendPropertyNameField(text.flush(), id);
  if (!named) {
    ZEP_REPORT_ASSERTION("CWireObject::LookupProperty(id,name)");
    text.rollback(start);
    return false;
  }
  if (!PutValue(text, holder, compact)) {
    text.rollback(start);
    return false;
  }
  // The mask is applied last, so it also cuts forced bits: forceOn 4 with mask 3 adds nothing.
  PutFlagsField(text, (holder.getFlag(false) | static_cast<uint32_t>(holder.getKind()) | forceOn) & mask);
  return true;
}

bool AppendCompactElement(SAsciiString& text, const TypeHolder& holder, int32_t id, uint32_t mask, uint32_t forceOn,
                          TypeHolder::UrlVersion form) {
  PendingText pending(text);
  const bool written = PutCompactElement(pending, holder, id, mask, forceOn, form);
  pending.flush();
  return written;
}

// Appends nothing until both name and value are known, so a false result leaves text unchanged. It
// writes no "&" in front; a separator is up to the caller.
bool AppendWideElement(SWCharString& text, const TypeHolder& holder, int32_t id, uint32_t mask) {
  SWCharStringCI name;
  if (!CWireObject::LookupProperty(id, name) || name.isEmpty()) {
    ZEP_REPORT_ASSERTION("CWireObject::LookupProperty(iter.GetKey(),name)");
    return false;
  }
  SWCharString value;
  if (!holder.ToString(value)) return false;
  text += CNameValuePairs::URLStrEncode(name.view()).view();
  text += u'=';
  text += CNameValuePairs::URLStrEncode(value.view()).view();
  holder.AppendStringFlagKind(text, mask);
  return true;
}

}  // namespace Zeplibhelper400::detail
