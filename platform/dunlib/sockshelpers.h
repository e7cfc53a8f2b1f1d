#ifndef DUNLIB_SOCKSHELPERS_H
#define DUNLIB_SOCKSHELPERS_H

// Texts of host lists kept in the registry: "host1;host2;" with every item
// quoted so that it holds no ";".
//
//   QuoteForRegistry(u"a;b")    -> u"a%3Bb"   ('%' -> "%25", ';' -> "%3B")
//   UnquoteForRegistry(u"a%3bb") -> u"a;b"    (hex digits in either case;
//                                              a '%' not followed by two hex
//                                              digits stays as it is)
//   CMSListToLower(u"A;B;")     -> u"a;b;"
//
// UnquoteForRegistry(QuoteForRegistry(x)) == x, also after CMSListToLower.
// No state; any thread.

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SocksHelpers {
 public:
  static SWCharString QuoteForRegistry(const SWCharString& item);
  static SWCharString UnquoteForRegistry(const SWCharString& item);
  static SWCharString CMSListToLower(const SWCharString& list);
};

}  // namespace Dunlib400

#endif
