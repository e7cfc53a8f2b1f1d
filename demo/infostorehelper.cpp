/*
 * Gives each managed InfoStore session a fresh stub helper whose one task of its own is the type
 * check.
 */
#include "infostorehelper.h"

#include <zepinames.h>

namespace ZepDemo {

// A service of another type comes back as nil.
CORBA::Object_ptr InfoStoreHelper::narrow(CORBA::Object_ptr service) { return ZEP_ZEPi_InfoStoreEx4::_narrow(service); }

void InfoStoreHelper::releaseStub(CORBA::Object_ptr& /*stub*/) {}

Zeplibhelper400::IManagedService::IStubHelper* InfoStoreHelperFactory::createHelper() { return new InfoStoreHelper; }

}  // namespace ZepDemo
