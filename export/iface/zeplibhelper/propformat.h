#ifndef ZEPLIBHELPER_PROPFORMAT_H
#define ZEPLIBHELPER_PROPFORMAT_H

// Property-format texts, in which "%" encloses property names:
// "Server %SI_NAME% on %SI_HOST%".
//
//   IsPropFormat(u"%SI_NAME%", name)            -> true, name "SI_NAME"
//   ParsePropFormatStr(u"a%N%b%%", parts)       -> 4: "a", "%N%", "b", "%"
//
// IsPropFormat: true when the text has at least 3 characters and begins and
// ends with "%"; `name` gets the characters between (else it is emptied).
// ParsePropFormatStr: the literal pieces (empty ones left out) and the
// names with their percent signs, in order; "%%" stands for one "%". An
// unpaired last "%" is read as if the text ended with one. Returns the count.

#include <dunlib/containers.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

bool IsPropFormat(const Dunlib400::SWCharString& text, Dunlib400::SWCharString& name);
int ParsePropFormatStr(const Dunlib400::SWCharString& text, Dunlib400::SIArray<Dunlib400::SWCharString>& parts);

}  // namespace Zeplibhelper400

#endif
