#ifndef DUNLIB_SQUERYSTRING_H
#define DUNLIB_SQUERYSTRING_H

// Texts for name-service searches. In a search pattern "%" matches any run of
// characters and "\" makes the next character literal;
// WrapWildCardCharsFromString escapes both, so the text matches only itself:
//   u"50%\\off" -> u"50\\%\\\\off"
// No state; any thread.

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SQueryString {
 public:
  static constexpr char16_t ANY_RUN = u'%';
  static constexpr char16_t ESCAPE = u'\\';

  static SWCharString WrapWildCardCharsFromString(const SWCharString& text);
};

}  // namespace Dunlib400

#endif
