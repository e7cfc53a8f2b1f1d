#ifndef ZEPLIBHELPER_BAGELEMENT_H
#define ZEPLIBHELPER_BAGELEMENT_H

// One property as an element of the bag texts, in a form chosen by the
// caller (the holder's own writers pass their class's form, the bag writers
// the bag's).
//
// Compact form (3): "&" id ["=" value] flags; zero numbers, false and the
// empty string leave out "=" and the value. Named form (2): "&" name "="
// value flags, the value always written. Wide form (1): name "=" value ","
// flags "," kind, URL-encoded, without the "&".
//
// An element that cannot be written (an any, which has no text; an id without
// a name where the form needs one) is left out: nothing is appended and the
// result is false.

#include <cstdint>

#include <dunlib/narrowstring.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/typeholder.h>

namespace Zeplibhelper400::detail {

// The compact form for every version but 2, which writes the named form.
inline TypeHolder::UrlVersion CompactFormOf(TypeHolder::UrlVersion v) {
  return v == TypeHolder::URL_VERSION_2 ? TypeHolder::URL_VERSION_2 : TypeHolder::URL_VERSION_3;
}

// The form a holder's class writes its own element in.
TypeHolder::UrlVersion ElementFormOf(const TypeHolder& holder);

class PendingText;

bool AppendCompactElement(Dunlib400::SAsciiString& text, const TypeHolder& holder, int32_t id, uint32_t mask,
                          uint32_t forceOn, TypeHolder::UrlVersion form);
bool PutCompactElement(PendingText& text, const TypeHolder& holder, int32_t id, uint32_t mask, uint32_t forceOn,
                       TypeHolder::UrlVersion form);
bool AppendWideElement(Dunlib400::SWCharString& text, const TypeHolder& holder, int32_t id, uint32_t mask);

// Appends the decimal text of value.
void AppendDecimal(Dunlib400::SAsciiString& text, int64_t value);
void PutDecimal(PendingText& text, int64_t value);

}  // namespace Zeplibhelper400::detail

#endif
