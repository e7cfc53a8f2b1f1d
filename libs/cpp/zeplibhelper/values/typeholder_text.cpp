// The holders' part in the bag texts: their own elements and the text fields.

#include <zeplibhelper/typeholder.h>

#include <dunlib/namevaluepairs.h>

#include "assertreport.h"
#include "../bags/bagelement.h"
#include "../bags/bagtextcodec.h"

namespace Zeplibhelper400 {

using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;

void TypeHolder::EncodeAndAppendToString(SAsciiString& text, int32_t id, uint32_t mask, uint32_t forceOn) const {
  detail::AppendCompactElement(text, *this, id, mask, forceOn, detail::ElementFormOf(*this));
}

// The short form forces no flag on and lets BITMASK_NOTVERSIONDELTA choose which flags are
// written.
void TypeHolder::EncodeAndAppendToString(SAsciiString& text, int32_t id) const {
  EncodeAndAppendToString(text, id, BITMASK_NOTVERSIONDELTA, 0);
}

// Appends the flags, then the kind, in decimal: flags 8 with kind 3 give ",8,3". The mask limits
// only the flags. They are written as a signed number, so a set top bit shows as a minus sign.
void TypeHolder::AppendStringFlagKind(SWCharString& text, uint32_t mask) const {
  SAsciiString tail(",");
  detail::AppendDecimal(tail, static_cast<int32_t>(getFlag(true) & mask));
  tail += ',';
  detail::AppendDecimal(tail, static_cast<int32_t>(getKind()));
  // Widening one character at a time is enough, as the tail holds only commas, digits and minus
  // signs.
  for (char c : tail.view()) text += static_cast<char16_t>(c);
}

void TypeHolder::AppendStringFlagKind(SWCharString& text) const { AppendStringFlagKind(text, 0xFFFFFFFF); }

void TypeHolder::Int32uToBase64(SAsciiString& text, uint32_t w) { detail::AppendFlagsField(text, w); }

// An unreadable field gives 0, just like a field that says 0. Code that must tell them apart calls
// ParseFlagsField, as the element factory does.
uint32_t TypeHolder::Base64ToInt32u(std::string_view digits) { return detail::ParseFlagsField(digits).value_or(0); }

// Here too 0 stands for a field that does not parse.
int32_t TypeHolder::DecodePropertyId(std::string_view field, UrlVersion textVersion) {
  return detail::ParsePropertyIdField(field, textVersion).value_or(0);
}

void TypeHolder::FlagsToBase64(SAsciiString& text, uint32_t mask, uint32_t forceOn) const {
  // forceOn is applied before the mask, so a forced bit outside the mask is lost: flags 1, forceOn
  // 6 and mask 3 give 7 & 3 = 3.
  Int32uToBase64(text, (flags_ | forceOn) & mask);
}

// The result repeats withValue; it does not tell whether the id was found.
bool TypeHolder::EncodePropertyId(SAsciiString& text, int32_t id, bool withValue) {
  text += '&';
  if (!detail::AppendPropertyIdField(text, id)) ZEP_REPORT_ASSERTION("CWireObject::LookupProperty(id,name)");
  if (withValue) text += '=';
  return withValue;
}

// Writes the property's name where EncodePropertyId writes its id field, and always adds the '='.
void TypeHolder::EncodePropertyId_V2(SAsciiString& text, int32_t id) {
  text += '&';
  if (!detail::AppendPropertyNameField(text, id)) ZEP_REPORT_ASSERTION("CWireObject::LookupProperty(id,name)");
  text += '=';
}

}  // namespace Zeplibhelper400
