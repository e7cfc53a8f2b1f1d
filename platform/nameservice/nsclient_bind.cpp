// Binding and unbinding a factory key, and checking a bound object.

#include <dunlib/logger.h>

#include "nsclientstate.h"
#include "nsfailure.h"
#include "nsliveness.h"
#include "nsnames.h"

namespace Zepnameservice {
namespace {

using Dunlib400::SWCharString;

// The Describe results are temporaries that live until the return expression ends, so the views
// handed to Join stay valid. Id "disp", kind "f" and context "cms" give "disp.f" in context "cms",
// with the quotes.
SWCharString About(const ID_Kind_Struct& context, const ID_Kind_Struct& factory) {
  return Join({u"\"", Describe(factory), u"\" in context \"", Describe(context), u"\""});
}

}  // namespace

// The plain bind goes first, so the name service itself decides whether the name is taken. After
// AlreadyBound the holder is examined: the same object counts as success, a dead one is replaced,
// any other is refused. A Failure thrown inside passes the handlers below, which catch CosNaming
// exceptions; CORBA system exceptions leave unchanged.
void Client::bind(const ID_Kind_Struct& contextKey, const ID_Kind_Struct& factoryKey, CORBA::Object_ptr object) {
  if (CORBA::is_nil(object)) throw Failure(NS_ERR_COMMUNICATION, u"A nil object cannot be bound.");
  const CosNaming::Name name = OneComponent(KeyId(factoryKey), KeyKind(factoryKey));
  try {
    CosNaming::NamingContext_var context = this->context(contextKey, /*create=*/true);
    try {
      context->bind(name, object);
      return;
    } catch (const CosNaming::NamingContext::AlreadyBound&) {
    }
    // Stays nil when the name was unbound in between; both tests below then fall through to the
    // rebind.
    CORBA::Object_var held;
    try {
      held = context->resolve(name);
    } catch (const CosNaming::NamingContext::NotFound&) {
      // unbound meanwhile: the rebind below binds it afresh
    }
    if (!CORBA::is_nil(held) && held->_is_equivalent(object)) return;  // bound to this very object
    // Silent is refused as well as Alive: a server too slow to answer the check keeps its binding.
    if (!CORBA::is_nil(held) && CheckLiveness(orb_.in(), held.in()) != Liveness::Dead)
      throw Failure(NS_ERR_ALREADY_BOUND, Join({About(contextKey, factoryKey), u" is bound to a live object."}));
    context->rebind(name, object);
    STRACE(0, u"NS_Client: %1 was bound to a dead object; bound again", About(contextKey, factoryKey));
  } catch (const CosNaming::NamingContext::InvalidName&) {
    throw Failure(NS_ERR_INVALID_NAME, Join({About(contextKey, factoryKey), u" is not a valid name."}));
  } catch (const CosNaming::NamingContext::NotFound&) {
    throw Failure(NS_ERR_COMMUNICATION, Join({u"The context of ", About(contextKey, factoryKey), u" went away."}));
  } catch (const CosNaming::NamingContext::CannotProceed&) {
    throw Failure(NS_ERR_COMMUNICATION, Join({u"The name service cannot proceed with ", About(contextKey, factoryKey)}));
  }
}

void Client::unbind(const ID_Kind_Struct& contextKey, const ID_Kind_Struct& factoryKey) {
  const CosNaming::Name name = OneComponent(KeyId(factoryKey), KeyKind(factoryKey));
  try {
    CosNaming::NamingContext_var context = this->context(contextKey, /*create=*/false);
    // A missing context is reported like a missing binding, through the handler below.
    if (CORBA::is_nil(context)) throw CosNaming::NamingContext::NotFound();
    context->unbind(name);
  } catch (const CosNaming::NamingContext::NotFound&) {
    throw Failure(NS_ERR_NOT_FOUND, Join({About(contextKey, factoryKey), u" is not bound."}));
  } catch (const CosNaming::NamingContext::InvalidName&) {
    throw Failure(NS_ERR_INVALID_NAME, Join({About(contextKey, factoryKey), u" is not a valid name."}));
  } catch (const CosNaming::NamingContext::CannotProceed&) {
    throw Failure(NS_ERR_CANNOT_PROCEED, Join({u"The name service cannot proceed with ", About(contextKey, factoryKey)}));
  }
}

// Silent and nil both give false here, whereas bind treats a Silent holder as still in place.
bool Client::isValid(CORBA::Object_ptr object) { return CheckLiveness(orb_.in(), object) == Liveness::Alive; }

}  // namespace Zepnameservice
