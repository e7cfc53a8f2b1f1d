/*
 * Recognizes a text that is one %name% placeholder, and cuts mixed text into literal parts and
 * placeholders.
 */
#include "zeplibhelper/propformat.h"

#include <dunlib/stringhelper.h>

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

bool IsPropFormat(const SWCharString& text, SWCharString& name) {
  name.clear();
  const size_t length = text.length();
  // The minimum of 3 keeps "%%" from counting as a placeholder with an empty name.
  if (length < 3 || text[0] != u'%' || text[length - 1] != u'%') return false;
  name = text.substr(1, length - 2);
  return true;
}

int ParsePropFormatStr(const SWCharString& text, Dunlib400::SIArray<SWCharString>& parts) {
  parts.clear();
  const Dunlib400::SIArray<SWCharString> pieces = Dunlib400::SplitString(text.view(), u'%');
  for (size_t i = 0; i < pieces.size(); ++i) {
    const SWCharString& piece = pieces[i];
    // Pieces at odd positions follow an opening percent sign. "a%B%c%%" splits into "a", "B", "c",
    // "", "" and yields "a", "%B%", "c", "%".
    if (i % 2 == 0) {
      if (!piece.isEmpty()) parts.push_back(piece);
    } else if (piece.isEmpty()) {
      parts.push_back(SWCharString(u"%"));
    } else {
      parts.push_back(SWCharString(u"%") + piece.view() + u"%");
    }
  }
  return static_cast<int>(parts.size());
}

}  // namespace Zeplibhelper400
