#include "zeplibhelper/remotetimeout.h"

#include <omniORB4/internal/omniIdentity.h>

namespace Zeplibhelper400 {

namespace {

bool IsCollocated(CORBA::Object_ptr object) {
  omniObjRef* reference = object->_PR_getobj();
  if (!reference) return false;
  omni_tracedmutex_lock sync(*omni::internalLock);
  omniIdentity* identity = reference->_identity();
  return identity && identity->inThisAddressSpace();
}

}  // namespace

CORBA::Object_var SetTimeoutOnRemoteObject(CORBA::Object_ptr object, CORBA::ORB_ptr orb, uint32_t timeoutMs) {
  if (CORBA::is_nil(object) || IsCollocated(object)) return CORBA::Object::_duplicate(object);
  // omniORB keeps the time-out in the reference object itself, so it goes on a new one.
  CORBA::String_var text = orb->object_to_string(object);
  CORBA::Object_var fresh = orb->string_to_object(text.in());
  omniORB::setClientCallTimeout(fresh.in(), timeoutMs);
  return fresh;
}

}  // namespace Zeplibhelper400
