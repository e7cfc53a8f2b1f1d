/*
 * Holds counted references to the CORBA objects registered under one handle, along with the time
 * of last activity. add_service and remove_service change just the list; destroy_services, which
 * the destructor also calls, takes the objects off the BOA as well. The mutex guards the list and
 * the time, while the handle is set in the constructor and read without it.
 */
#include <zeplibhelper/servantobmgr.h>

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include <dunlib/logger.h>

namespace Zeplibhelper400 {

using Dunlib400::JTCMutex;
using Dunlib400::JTCSynchronized;
using Dunlib400::SDateTime;
using Dunlib400::SWCharString;

namespace {

// omniORB keeps a reference's count to itself; the trace lines show this instead.
constexpr char16_t kUnknownRefCount[] = u"?";

SWCharString HexAddress(const void* address) {
  // Two hex digits a byte, 16 for an 8-byte pointer, plus one spare. to_chars writes no
  // terminating null, so the length comes from the end pointer it returns.
  char digits[2 * sizeof(uintptr_t) + 1];
  auto end = std::to_chars(digits, digits + sizeof digits, reinterpret_cast<uintptr_t>(address), 16).ptr;
  SWCharString text;
  text.copyFrom(std::string_view(digits, static_cast<size_t>(end - digits)));
  return text;
}

SWCharString RepositoryId(CORBA::Object_ptr object) {
  SWCharString text;
  if (!text.copyFrom(object->_PR_getobj()->_mostDerivedRepoId())) text = u"?";
  return text;
}

// One trace line about a non-nil object: handle, address, repository id and
// reference count, then `extra`.
template <class... Extra>
void TraceObject(const char16_t* text, const SWCharString& handle, CORBA::Object_ptr object, const Extra&... extra) {
  // Keeps a nil reference away from RepositoryId, which dereferences it.
  if (CORBA::is_nil(object)) return;
  STRACE(0, text, handle, HexAddress(object), RepositoryId(object), kUnknownRefCount, extra...);
}

// Takes a local BOA object off the BOA; a reference of any other kind is left
// alone by the BOA. A refusal (the BOA is gone, or never started) is reported.
void Dispose(CORBA::Object_ptr object) {
  // Caught per object, so a CORBA failure on one does not itself escape through the loop in
  // destroy_services and the destructor.
  try {
    CORBA::BOA_var boa = CORBA::BOA::getBOA();
    boa->dispose(object);
  } catch (const CORBA::SystemException& failure) {
    Dunlib400::SAssert(__FILE__, __LINE__, "boa->dispose( tmpObj )", failure._name());
  }
}

}  // namespace

ServantObMgr::ServantObMgr(CORBA::ORB_ptr orb, const SWCharString& handle)
    : orb_(CORBA::ORB::_duplicate(orb)), handle_(handle), lastActivity_(SDateTime::GetCurrentDateTime()) {}

ServantObMgr::~ServantObMgr() {
  destroy_services();
  STRACE(0, u"*** Destroying ServantObMgr(%1)\n", handle_);
}

SWCharString ServantObMgr::get_Handle() const { return handle_; }

void ServantObMgr::update_ts(const SDateTime& when) {
  JTCSynchronized<JTCMutex> hold(mutex());
  lastActivity_ = when;
}

SDateTime ServantObMgr::get_last_ts() const {
  JTCSynchronized<JTCMutex> hold(mutex());
  return lastActivity_;
}

void ServantObMgr::add_service(CORBA::Object_ptr object) {
  if (CORBA::is_nil(object)) Dunlib400::SAssert(__FILE__, __LINE__, "service");
  JTCSynchronized<JTCMutex> hold(mutex());
  // The list takes its own reference and the caller keeps its own. Adding the same object twice
  // makes two entries, which take two removals.
  objects_.emplace_back(CORBA::Object::_duplicate(object));
  TraceObject(u"ServantObMgr::add_service(%1): service(0x%2) of (%3) added to the list. refcount of %4\n", handle_,
              object);
}

bool ServantObMgr::remove_service(CORBA::Object_ptr object) {
  JTCSynchronized<JTCMutex> hold(mutex());
  TraceObject(u"ServantObMgr::remove_service(%1) before: service(0x%2) of (%3) has refcount of %4\n", handle_, object);
  bool removed = false;
  for (auto entry = objects_.begin(); entry != objects_.end(); ++entry) {
    // Compares pointers, so a different reference to the same remote object does not match.
    if (entry->in() == object) {
      // Erasing releases the list's reference; the trace after the loop still uses the object, so
      // the caller must hold one of its own.
      objects_.erase(entry);
      removed = true;
      break;
    }
  }
  TraceObject(
      u"ServantObMgr::remove_service(%1) after: service(0x%2) of (%3) has refcount of %4. cleanup succeeded=%5\n",
      handle_, object, removed ? 1 : 0);
  return removed;
}

void ServantObMgr::destroy_services() {
  std::list<CORBA::Object_var> taken;
  {
    JTCSynchronized<JTCMutex> hold(mutex());
    // Emptied under the lock but disposed of outside it, so other threads can use the manager
    // meanwhile. An object added after the swap stays for the next call.
    taken.swap(objects_);
  }
  while (!taken.empty()) {
    CORBA::Object_var object = taken.front();  // an extra reference while it is disposed of
    if (CORBA::is_nil(object)) {
      Dunlib400::SAssert(__FILE__, __LINE__, "!CORBA_is_nil( tmpObj )");
    } else {
      TraceObject(u"ServantObMgr::destroy_services(%1): tmpObj (0x%2) of (%3) has refcount of %4\n", handle_, object);
      Dispose(object);
    }
    // Drops the list's reference; the one in the local variable keeps the object alive for the
    // trace below and is released at the end of this pass.
    taken.pop_front();
    TraceObject(u"ServantObMgr::destroy_services(%1): tmpObj (0x%2) of (%3) has refcount of %4.. should be 1...\n",
                handle_, object);
  }
}

}  // namespace Zeplibhelper400
