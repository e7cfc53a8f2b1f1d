#ifndef ZEPLIBHELPER_REMOTETIMEOUT_H
#define ZEPLIBHELPER_REMOTETIMEOUT_H

// SetTimeoutOnRemoteObject: a reference to the same object whose calls time
// out after `timeoutMs` milliseconds (CORBA::TIMEOUT; a call that has to
// open a connection is bounded by the ORB's connect time-out). The reference
// passed in is left as it was; the caller uses the returned one, a fresh
// reference made through `orb`. A nil or collocated object (calls in the
// process take no time-out) comes back as itself, duplicated.
//
//   CORBA::Object_var bounded = SetTimeoutOnRemoteObject(factory, orb, 30000);
//
// ORB exceptions while copying the reference pass to the caller.

#include <omniORB4/CORBA.h>

#include <cstdint>

namespace Zeplibhelper400 {

CORBA::Object_var SetTimeoutOnRemoteObject(CORBA::Object_ptr object, CORBA::ORB_ptr orb, uint32_t timeoutMs);

}  // namespace Zeplibhelper400

#endif
