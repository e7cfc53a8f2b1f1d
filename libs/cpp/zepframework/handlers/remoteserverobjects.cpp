/*
 * Turns IOR texts into CORBA references and back through the service manager's ORB. BoundedFactory
 * builds on BoundedObject and that on ManagerOrb, so a missing manager surfaces as a system
 * exception from any of them. CallServerFactory sorts the failures of such calls into refusals and
 * transport failures, while the probe helpers reach the manager itself for its time-out and lock.
 */
#include "remoteserverobjects.h"

#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <zepframework/servicemgrfactory.h>
#include <zeplibhelper/genericclientexception.h>
#include <zeplibhelper/remotetimeout.h>
#include <zeplibhelper/textconversion.h>

#include "../manager/servicemgr.h"

namespace Zeplibhelper400::detail {

using Dunlib400::SWCharString;

CORBA::ORB_var ManagerOrb() {
  const Dunlib400::CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  CORBA::ORB_var orb = manager ? manager->getORB() : CORBA::ORB::_nil();
  // Covers both a missing manager and a manager without an ORB.
  if (CORBA::is_nil(orb)) throw CORBA::INITIALIZE(0, CORBA::COMPLETED_NO);
  return orb;
}

CORBA::Object_var BoundedObject(const SWCharString& ior, uint32_t timeoutMs) {
  CORBA::ORB_var orb = ManagerOrb();
  const Dunlib400::SZEPString text(ior);
  CORBA::Object_var object = orb->string_to_object(text.narrow());
  return SetTimeoutOnRemoteObject(object, orb, timeoutMs);
}

ImplServ_YORVFactory_var BoundedFactory(const SWCharString& ior, uint32_t timeoutMs) {
  CORBA::Object_var object = BoundedObject(ior, timeoutMs);
  // The time-out is already set at this point, which matters because _narrow may itself contact
  // the server to check the type.
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  if (CORBA::is_nil(factory)) throw CORBA::INV_OBJREF(0, CORBA::COMPLETED_NO);
  return factory;
}

bool CallServerFactory(const SWCharString& serverName, const SWCharString& ior, uint32_t timeoutMs,
                       const std::function<void(ImplServ_YORVFactory_ptr)>& call) {
  try {
    ImplServ_YORVFactory_var factory = BoundedFactory(ior, timeoutMs);
    // Runs inside the try block, so failures of the call are sorted like those of making the
    // factory. Exceptions of other types pass to the caller.
    call(factory.in());
  } catch (const ImplServ_YORVFactory::connection_failure& e) {
    // Falls through to the final return of true: the server answered, even if it refused.
    STRACE(1, u"addServices: server= %1, ior = %2, exception: %3", serverName, ior, ReasonOf(e));
  } catch (const CORBA::SystemException& e) {
    STRACE(1, u"addServices(): server= %1, ior = %2, system exception: %3", serverName, ior, ReasonOf(e));
    return false;
  }
  return true;
}

namespace {

Dunlib400::CSmartRefCountPtr<ServiceMgr> Manager() {
  const Dunlib400::CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  // Null when there is no manager or it is of another class; callers then use their defaults.
  // AddRef takes a reference of its own, as the local pointer gives its one up on return.
  return Dunlib400::CSmartRefCountPtr<ServiceMgr>(dynamic_cast<ServiceMgr*>(manager.get()), Dunlib400::AddRef);
}

}  // namespace

uint32_t ProbeTimeout() {
  const Dunlib400::CSmartRefCountPtr<ServiceMgr> manager = Manager();
  return manager ? manager->probeTimeout() : ManagerOrbSettings::DEFAULT_PROBE_TIMEOUT_MS;
}

void OutsideManagerLock(const std::function<void()>& probe) {
  const Dunlib400::CSmartRefCountPtr<ServiceMgr> manager = Manager();
  if (manager)
    manager->outsideLock(probe);
  else
    probe();
}

SWCharString ObjectToString(CORBA::Object_ptr object) {
  CORBA::ORB_var orb = ManagerOrb();
  CORBA::String_var text = orb->object_to_string(object);
  return ToWideString(text.in());
}

SWCharString ReasonOf(const CORBA::SystemException& e) { return GenericClientException(e).get_Reason(); }

SWCharString ReasonOf(const ImplServ_YORVFactory::connection_failure& e) {
  return Dunlib400::SZEPString::FromWire(e.reason.in());
}

}  // namespace Zeplibhelper400::detail
