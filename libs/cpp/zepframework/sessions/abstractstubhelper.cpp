/*
 * Supplies the default answers of a stub helper: the service comes unmanaged from the service
 * manager, a CORBA system exception is recoverable, a ZEP_zep_abuse is not, and the service is not
 * stateful.
 */
#include <zepframework/abstractstubhelper.h>

#include <zepframework/servicemgrfactory.h>

namespace Zeplibhelper400 {

CORBA::Object_ptr AbstractStubHelper::getService(const String& serviceName, ServerSpec::Ptr& spec,
                                                 const String& userURI, const String&) {
  Dunlib400::CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  // Callers get a nil reference here, not an exception.
  if (!manager) return CORBA::Object::_nil();
  return manager->getUnmanagedService(serviceName, spec, userURI);
}

bool AbstractStubHelper::isRecoverable(const CORBA::SystemException&) { return true; }

bool AbstractStubHelper::isStateful() { return false; }

bool AbstractStubHelperEx::isRecoverable(const ZEP_zep_abuse&) { return false; }

}  // namespace Zeplibhelper400
