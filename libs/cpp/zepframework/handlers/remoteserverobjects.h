#ifndef ZEPFRAMEWORK_REMOTESERVEROBJECTS_H
#define ZEPFRAMEWORK_REMOTESERVEROBJECTS_H

// The handlers' calls on a server's objects: references made from IOR texts
// through the service manager's ORB, each bounded by a call time-out, and the
// reason texts of the failures they trace.
//
//   ImplServ_YORVFactory_var factory = detail::BoundedFactory(ior, 20000);
//   ZEP_SeqNames_var names = factory->getServices();
//
// Without a service manager the calls raise CORBA::INITIALIZE; a text that is
// no IOR raises the ORB's BAD_PARAM, a reference to something else than a
// factory INV_OBJREF. Both are system exceptions, as a dead
// server's failures are.

#include <cstdint>
#include <functional>

#include <omniORB4/CORBA.h>

#include <dunlib/swcharstring.h>
#include <implservnames.h>

namespace Zeplibhelper400::detail {

CORBA::ORB_var ManagerOrb();
CORBA::Object_var BoundedObject(const Dunlib400::SWCharString& ior, uint32_t timeoutMs);
ImplServ_YORVFactory_var BoundedFactory(const Dunlib400::SWCharString& ior, uint32_t timeoutMs);
// P, the service manager's probe time-out (its default without a manager).
uint32_t ProbeTimeout();
// Runs probe outside the service manager's lock where the calling thread
// may give it back (ServiceMgr::outsideLock); as it is without a manager.
void OutsideManagerLock(const std::function<void()>& probe);
// The IOR text of object, through the service manager's ORB.
Dunlib400::SWCharString ObjectToString(CORBA::Object_ptr object);

// addServices' call on the factory of a server: call runs on the factory at
// ior, bounded by timeoutMs. A refusal is traced and the server stays valid; a
// transport failure is traced and gives false: the caller marks the server failed.
bool CallServerFactory(const Dunlib400::SWCharString& serverName, const Dunlib400::SWCharString& ior,
                       uint32_t timeoutMs, const std::function<void(ImplServ_YORVFactory_ptr)>& call);

Dunlib400::SWCharString ReasonOf(const CORBA::SystemException& e);
Dunlib400::SWCharString ReasonOf(const ImplServ_YORVFactory::connection_failure& e);

}  // namespace Zeplibhelper400::detail

#endif
