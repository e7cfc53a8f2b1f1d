/*
 * Keeps one name-service handle from construction to destruction, and every bind, unbind and
 * listing goes through it with the same context key. The library reports failure by its return
 * value; Fail then fetches the error kept for the handle and turns it into an exception. An
 * already bound name can instead be reported as a plain false.
 */
#include "demonameservice.h"

#include <cstdlib>
#include <stdexcept>

#include <dunlib/sockshelpers.h>

namespace ZepDemo {
namespace {

using Dunlib400::SWCharString;

std::string Narrow(const char16_t* text) {
  std::string narrow;
  SWCharString(text).copyTo(narrow);
  return narrow;
}

ID_Kind_Struct Key(const char16_t* id, const char16_t* kind) {
  ID_Kind_Struct key;
  nskey(key, id, kind);
  return key;
}

// getenv returns null for an unset variable, which a std::string cannot be built from. The empty
// string stands for it, and the constructor rejects that.
std::string AddressFromEnvironment() {
  const char* address = std::getenv("ZEP_DEMO_NAMESERVER");
  return address ? address : "";
}

}  // namespace

DemoNameService::DemoNameService(CORBA::ORB_ptr orb, bool server)
    : DemoNameService(orb, server, AddressFromEnvironment(), kContext) {}

DemoNameService::DemoNameService(CORBA::ORB_ptr orb, bool server, const std::string& address, const char16_t* context)
    : address_(address), context_(context) {
  SWCharString wide;
  // An address that is empty or cannot be widened stops here, before the library is used.
  if (address_.empty() || !wide.copyFrom(address_)) throw std::runtime_error("no name-server address (ZEP_DEMO_NAMESERVER)");
  const SWCharString uri = Dunlib400::SocksHelpers::MakeURI(SWCharString(), wide);
  // _duplicate passes a counted reference of its own, so the caller's reference is not used up.
  if (!library_.InitNameService(CORBA::ORB::_duplicate(orb), &handle_, uri.c_str(), server))
    Fail("cannot reach the name service at " + address_);
}

DemoNameService::~DemoNameService() {
  if (handle_) library_.TermNameService(&handle_);
}

// Without a handle there is nothing to query, so code and text keep their initial values and the
// message ends in "error 0, ".
void DemoNameService::Fail(const std::string& what) const {
  NS_ErrorCode code = 0;
  char16_t text[1024] = {};
  if (handle_) library_.GetLastError(handle_, &code, text, 1024);
  throw std::runtime_error(what + ": error " + std::to_string(code) + ", " + Narrow(text));
}

void DemoNameService::Bind(const char16_t* name, const char16_t* kind, CORBA::Object_ptr object) {
  if (!library_.Register(handle_, Key(context_.c_str(), u""), Key(name, kind), CORBA::Object::_duplicate(object)))
    Fail("cannot bind " + Narrow(name));
}

bool DemoNameService::BindUnlessHeld(const char16_t* name, const char16_t* kind, CORBA::Object_ptr object) {
  if (library_.Register(handle_, Key(context_.c_str(), u""), Key(name, kind), CORBA::Object::_duplicate(object)))
    return true;
  // The error is read straight after the failed Register, before another library call could
  // replace it. Just the already-bound code becomes false; for others Fail reads the error again
  // and throws, which is why no return follows.
  NS_ErrorCode code = 0;
  char16_t text[1024] = {};
  library_.GetLastError(handle_, &code, text, 1024);
  if (code == NS_ERR_ALREADY_BOUND) return false;
  Fail("cannot bind " + Narrow(name));
}

void DemoNameService::Unbind(const char16_t* name, const char16_t* kind) {
  if (!library_.Unregister(handle_, Key(context_.c_str(), u""), Key(name, kind))) Fail("cannot unbind " + Narrow(name));
}

std::vector<std::string> DemoNameService::List(const char16_t* kind) {
  Naming_Context_Info* items = nullptr;
  uint32_t count = 0;
  // The id "%" stands for any id, so the kind alone selects the entries.
  if (!library_.FindNSItems(handle_, Key(context_.c_str(), u""), Key(u"%", kind), &items, &count)) Fail("cannot list");
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.push_back(Narrow(items[i].key.id) + " (" + Narrow(items[i].key.kind) + ")");
  // The array belongs to the library. The names were copied into strings above, because the items
  // must not be read after this call.
  library_.Release(&items);
  return names;
}

}  // namespace ZepDemo
