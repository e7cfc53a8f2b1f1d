// Finding the name service and the contexts under its root.

#include <omniORB4/CORBA.h>
#include <omniORB4/internal/transportRules.h>

#include <cstring>

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <dunlib/sockshelpers.h>

#include "nsclientstate.h"
#include "nsfailure.h"
#include "nsnames.h"

namespace Zepnameservice {
namespace {

using Dunlib400::SWCharString;

constexpr int32_t kDefaultPort = 2809;

// Letters, digits, '.', '-', '_': a host name; or a numeric address.
bool IsHostText(const SWCharString& host) {
  // Tested first because the colons of a numeric IPv6 address would fail the character test below.
  if (Dunlib400::CSISocket::isValidIPAddrString(host)) return true;
  for (char16_t c : host.view()) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                    c == u'.' || c == u'-' || c == u'_';
    if (!ok) return false;
  }
  // An empty host passes the loop without a single test, so it is refused here.
  return !host.isEmpty();
}

Failure BadAddress(const SWCharString& address) {
  return Failure(NS_ERR_BAD_ADDRESS, Join({u"The name-server address \"", address, u"\" is not host:port."}));
}

Failure NoNamingService(const SWCharString& where) {
  return Failure(NS_ERR_NOT_A_NAMING_SERVICE, Join({u"No naming service answers at ", where, u"."}));
}

// "host:port" of the name service; failure 47 for an address that is not host[:port].
std::string NameServiceAddress(const SWCharString& address) {
  SWCharString host;
  int32_t port = -1;
  std::string text;
  // A port still negative after the split selects the default, so "nshost" becomes "nshost:2809";
  // an explicit 0 is refused. The conversion to narrow text comes last and its failure also counts
  // as a bad address.
  if (!Dunlib400::CSISocket::splitNamePort(address, host, port) || !IsHostText(host) || port == 0 ||
      !Dunlib400::CSISocket::appendPort(host, port < 0 ? kDefaultPort : port).copyTo(text))
    throw BadAddress(address);
  return text;
}

// Whether this ORB's client transport rule (clientTransportRule) lets it
// open a plain IIOP connection to "host:port".
bool ConnectsByPlainIiop(const std::string& address) {
  CORBA::StringSeq actions;
  CORBA::ULong priority = 0;
  // The rules are asked with the endpoint in omniORB's "giop:tcp:host:port" form. No matching rule
  // means no connection.
  if (!omni::transportRules::clientRules().match(("giop:tcp:" + address).c_str(), actions, priority)) return false;
  // One "tcp" among the rule's actions is enough: {"ssl", "tcp"} gives true, {"ssl"} alone gives
  // false.
  for (CORBA::ULong i = 0; i < actions.length(); ++i)
    if (std::strcmp(actions[i].in(), "tcp") == 0) return true;
  return false;
}

SWCharString Unreachable(const SWCharString& where, const std::string& address, const CORBA::SystemException& e) {
  SWCharString text = Join({u"Cannot reach the name service at ", where, u": ", WideText(e._name())});
  // The address is empty when the ORB's own reference was used; there is then no endpoint to test
  // against the rule, and the hint is left out.
  if (!address.empty() && !ConnectsByPlainIiop(address)) {
    text += u". A name service speaks plain IIOP, which this process does not connect by (its start-up option "
            u"\"protocol\" is \"ssl\", or both IP stacks are off): the protocol \"mixed\" connects by SSL and plain "
            u"IIOP and still accepts SSL only";
  }
  return text;
}

}  // namespace

// Goes through the same split and NameServiceAddress as locate, so both accept the same addresses.
// An empty one passes because locate then turns to the ORB's initial reference.
bool IsUsableURI(const SWCharString& uri) {
  SWCharString route;
  SWCharString address;
  Dunlib400::SocksHelpers::SplitURI(uri, route, address);
  if (address.isEmpty()) return true;
  try {
    NameServiceAddress(address);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// Each handle owns its references, since the _var members release them on destruction; hence the
// duplicates. The last error and the mutex are left out of the list and start fresh. No lock is
// taken on the other handle here.
Client::Client(const Client& other)
    : orb_(CORBA::ORB::_duplicate(other.orb_.in())),
      root_(CosNaming::NamingContext::_duplicate(other.root_.in())),
      address_(other.address_) {}

void Client::setLastError(NS_ErrorCode code, SWCharString text) {
  lastCode_ = code;
  lastText_ = std::move(text);
}

void Client::locate(const SWCharString& uri) {
  // Cleared before anything can throw, so after a failed locate root() reports an unreached
  // service instead of handing out the previous one.
  root_ = CosNaming::NamingContext::_nil();
  SWCharString route;
  Dunlib400::SocksHelpers::SplitURI(uri, route, address_);
  if (!route.isEmpty()) STRACE(0, u"NS_Client: SOCKS route %1 not used, connecting directly", route);
  const SWCharString where = address_.isEmpty() ? SWCharString(u"the ORB's NameService reference") : address_;
  const std::string address = address_.isEmpty() ? std::string() : NameServiceAddress(address_);
  CORBA::Object_var object;
  try {
    // For "nshost:2809" the text is "corbaloc::nshost:2809/NameService". Building a reference from
    // it does not show that anyone answers there; the _is_a call below does.
    object = address_.isEmpty() ? orb_->resolve_initial_references("NameService")
                                : orb_->string_to_object(("corbaloc::" + address + "/NameService").c_str());
  } catch (const CORBA::ORB::InvalidName&) {
    throw Failure(NS_ERR_NOT_A_NAMING_SERVICE, u"The ORB has no initial reference NameService.");
  } catch (const CORBA::BAD_PARAM&) {
    throw BadAddress(address_);
  }
  // Must come before _is_a, which may be the first remote call on this reference and would
  // otherwise run without the library's time-out.
  Bounded(object.in());
  try {
    if (CORBA::is_nil(object) || !object->_is_a(CosNaming::NamingContext::_PD_repoId))
      throw NoNamingService(where);
  } catch (const CORBA::OBJECT_NOT_EXIST&) {
    // OBJECT_NOT_EXIST is itself a SystemException, so its handler has to stand before the general
    // one. It means a server answered but has no such object, which is a different failure from
    // not reaching it.
    throw NoNamingService(where);
  } catch (const CORBA::SystemException& e) {
    throw Failure(NS_ERR_COMMUNICATION, Unreachable(where, address, e));
  }
  // The type was confirmed by _is_a, so the unchecked narrow spares a second question. It returns
  // a new reference, which is given the time-out in its own right and is then owned by root_.
  root_ = Bounded(CosNaming::NamingContext::_unchecked_narrow(object.in()));
}

// The pointer is borrowed from root_: callers must not release it, and must duplicate it to keep
// it.
CosNaming::NamingContext_ptr Client::root() const {
  if (CORBA::is_nil(root_)) throw Failure(NS_ERR_COMMUNICATION, u"The name service has not been reached.");
  return root_.in();
}

CosNaming::NamingContext_var Client::context(const ID_Kind_Struct& key, bool create) {
  CosNaming::NamingContext_ptr top = root();
  // An empty id stands for the root, whatever the kind says. The duplicate is needed because the
  // returned _var releases what it holds.
  if (KeyId(key).empty()) return CosNaming::NamingContext::_duplicate(top);
  const CosNaming::Name name = OneComponent(KeyId(key), KeyKind(key));
  CORBA::Object_var object;
  try {
    object = top->resolve(name);
  } catch (const CosNaming::NamingContext::NotFound&) {
    if (!create) return CosNaming::NamingContext::_nil();
    try {
      // Creates and binds the context in one step. When two clients race, the loser gets
      // AlreadyBound and resolves the winner's context.
      return Bounded(top->bind_new_context(name));
    } catch (const CosNaming::NamingContext::AlreadyBound&) {
      object = top->resolve(name);  // made by another client meanwhile
    }
  }
  // Bounded twice: the inner one covers a remote type check that _narrow may make, the outer one
  // the calls made later on the narrowed reference. A nil result means that the name holds
  // something other than a context.
  CosNaming::NamingContext_var found = Bounded(CosNaming::NamingContext::_narrow(Bounded(object.in())));
  if (CORBA::is_nil(found))
    throw Failure(NS_ERR_INVALID_NAME, Join({u"\"", Describe(key), u"\" names an object, not a naming context."}));
  return found;
}

}  // namespace Zepnameservice
