#ifndef ZEPFRAMEWORK_MANAGERORBSTARTUP_H
#define ZEPFRAMEWORK_MANAGERORBSTARTUP_H

// The service manager's ORB and BOA.
//
// When the library's CORBA_ORB_init (orb/orbinit.h) has already made the
// process's ORB, that ORB and its BOA (made when missing) are taken as they
// are: no KVR value is read and no property or start-up stage applied.
// Otherwise, in this order: the connection properties of the KVR values
// (managerorbsettings.h), the SOCKS property, OCI_Config's first stage (an
// empty argument list, the KVR view, the client type), the policy properties,
// CORBA_ORB_init, the second stage, BOA_init, the last stage. The stages'
// results are not consulted.
//
// probeTimeoutMs becomes the KVR's probe time-out (managerorbsettings.h);
// a taken ORB leaves it as it was.
//
// False, with a level-0 trace, when a CORBA system exception or anything
// else is thrown on the way; `orb` and `boa` then hold what was made.

#include <cstdint>

#include <omniORB4/CORBA.h>

namespace Zeplibhelper400 {

bool StartManagerOrb(CORBA::ORB_var& orb, CORBA::BOA_var& boa, uint32_t& probeTimeoutMs);

}  // namespace Zeplibhelper400

#endif
