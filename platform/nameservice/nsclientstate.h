#ifndef NAMESERVICE_NSCLIENTSTATE_H
#define NAMESERVICE_NSCLIENTSTATE_H

// Private: what one handle holds, and the operations behind the entry points.
// Operations throw Failure (nsfailure.h) or CORBA exceptions; the entry
// points turn both into the handle's last error.

#include <functional>
#include <mutex>
#include <vector>

#include <cosnaming/nskey.h>
#include <dunlib/swcharstring.h>
#include <omniORB4/CORBA.h>

#include "nameservice/nsclient.h"

namespace Zepnameservice {

// Whether the URI's name-server address can be used: empty, host or host:port.
bool IsUsableURI(const Dunlib400::SWCharString& uri);

class Client {
 public:
  explicit Client(CORBA::ORB_ptr adoptedOrb) : orb_(adoptedOrb) {}
  // A second handle on the same name service, with a last error of its own.
  Client(const Client& other);
  Client& operator=(const Client&) = delete;

  // Finds the name service at the URI's address and checks that it answers.
  void locate(const Dunlib400::SWCharString& uri);

  void bind(const ID_Kind_Struct& context, const ID_Kind_Struct& factory, CORBA::Object_ptr object);
  void unbind(const ID_Kind_Struct& context, const ID_Kind_Struct& factory);
  std::vector<Naming_Context_Info> find(const ID_Kind_Struct& context, const ID_Kind_Struct& pattern);
  // The id of the first binding of the kind in the CMS context.
  Dunlib400::SWCharString cmsBindingId(std::u16string_view kind);
  bool isValid(CORBA::Object_ptr object);

  void setLastError(NS_ErrorCode code, Dunlib400::SWCharString text);
  NS_ErrorCode lastCode() const { return lastCode_; }
  const Dunlib400::SWCharString& lastText() const { return lastText_; }

  // Held by the entry points for the length of each call.
  std::mutex& mutex() { return mutex_; }

 private:
  CosNaming::NamingContext_ptr root() const;
  // The context a context key names; nil when it does not exist and create is false.
  CosNaming::NamingContext_var context(const ID_Kind_Struct& key, bool create);
  // Every binding of the context, in the name service's order, until visit
  // answers false or 65536 bindings have been seen.
  void forEachBinding(CosNaming::NamingContext_ptr context,
                      const std::function<bool(const CosNaming::Binding&)>& visit);

  const CORBA::ORB_var orb_;
  CosNaming::NamingContext_var root_;
  Dunlib400::SWCharString address_;
  NS_ErrorCode lastCode_ = 0;
  Dunlib400::SWCharString lastText_;
  std::mutex mutex_;
};

// Gives a reference the library's call time-out, and lets a call that
// meets a connection the far side had closed before (a restarted name
// service) go again on a fresh one, a few times at most.
void BoundCalls(CORBA::Object_ptr reference);

template <class T>
T* Bounded(T* reference) {
  if (!CORBA::is_nil(reference)) BoundCalls(reference);
  return reference;
}

}  // namespace Zepnameservice

// The handle type of nsclient.h.
struct NS_Client : Zepnameservice::Client {
  using Client::Client;
};

#endif
