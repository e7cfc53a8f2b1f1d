/*
 * Puts ESCAPE before each ANY_RUN or ESCAPE in a single pass, so inserted escapes are never
 * escaped again.
 */
#include "dunlib/squerystring.h"

#include <string>

namespace Dunlib400 {

SWCharString SQueryString::WrapWildCardCharsFromString(const SWCharString& text) {
  std::u16string wrapped;
  wrapped.reserve(text.length());
  for (char16_t c : text.view()) {
    if (c == ANY_RUN || c == ESCAPE) wrapped += ESCAPE;
    wrapped += c;
  }
  return SWCharString(std::move(wrapped));
}

}  // namespace Dunlib400
