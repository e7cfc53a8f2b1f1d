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
//
// A name-server URI joins a SOCKS route and a name-server address:
//   MakeURI(u"", u"ns:2809")              -> u"ns:2809"
//   MakeURI(u"socks://gw:1080", u"ns:2809") -> u"socks://gw:1080|ns:2809"
// Both parts are quoted ('%' -> "%25", '|' -> "%7C"), so SplitURI undoes
// MakeURI exactly for any two texts; a URI without "|" is an address alone.
// No state; any thread.

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SocksHelpers {
 public:
  static SWCharString QuoteForRegistry(const SWCharString& item);
  static SWCharString UnquoteForRegistry(const SWCharString& item);
  static SWCharString CMSListToLower(const SWCharString& list);

  static SWCharString MakeURI(const SWCharString& socksRoute, const SWCharString& nameServer);
  static void SplitURI(const SWCharString& uri, SWCharString& socksRoute, SWCharString& nameServer);
};

}  // namespace Dunlib400

#endif
