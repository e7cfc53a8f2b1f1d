#ifndef DUNLIB_SLOCALE_H
#define DUNLIB_SLOCALE_H

// SLocale: Windows locale ids (LCID) and their RFC 1766 tags.
//
//   SLocale::LcidToRfc1766(0x0409, 0);   // u"en-us"
//
// The table covers the languages the platform ships texts for, each with its
// main countries; an id of a known language but an unknown country gives the
// language alone (0x0C07 is "de-at", 0x5007 "de"); an unknown language gives
// the empty tag.

#include <cstdint>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SLocale {
 public:
  // Tags are lower case, language and country joined by "-". `flags` is
  // reserved and must be 0.
  static SWCharString LcidToRfc1766(uint32_t lcid, uint32_t flags);
};

}  // namespace Dunlib400

#endif
