#ifndef DUNLIB_ENV_H
#define DUNLIB_ENV_H

// The process environment. Names and values are UTF-8 in the environment;
// a byte that is not becomes U+FFFD when read. The two calls are serialised
// with each other (not with code that uses the C library directly).

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SEnv {
 public:
  // The variable's value; "" when it is not set.
  static SWCharString GetEnv(const SWCharString& name);
  // Sets a variable from one entry "NAME=value" (split at the first "=").
  // False, and nothing set, when the name is empty, either part holds NUL or
  // is not valid text, or the system refuses.
  static bool PutEnv(const SWCharString& entry);
};

}  // namespace Dunlib400

#endif
