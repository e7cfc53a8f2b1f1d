#include <zeplibhelper/servantobmgr.h>

#include <utility>

namespace Zeplibhelper400 {

using Dunlib400::JTCMutex;
using Dunlib400::JTCSynchronized;
using Dunlib400::SDateTime;
using Dunlib400::SWCharString;

namespace {

// Takes a local BOA object off the BOA; a reference of any other kind is left
// alone by the BOA. False when the BOA refused (it is gone, or never started).
bool Dispose(CORBA::Object_ptr object) {
  try {
    CORBA::BOA_var boa = CORBA::BOA::getBOA();
    boa->dispose(object);
    return true;
  } catch (const CORBA::SystemException&) {
    return false;
  }
}

}  // namespace

ServantObMgr::ServantObMgr(CORBA::ORB_ptr orb, const SWCharString& handle)
    : orb_(CORBA::ORB::_duplicate(orb)), handle_(handle), lastActivity_(SDateTime::GetCurrentDateTime()) {}

ServantObMgr::~ServantObMgr() { destroy_services(); }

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
  JTCSynchronized<JTCMutex> hold(mutex());
  objects_.emplace_back(CORBA::Object::_duplicate(object));
}

bool ServantObMgr::remove_service(CORBA::Object_ptr object) {
  JTCSynchronized<JTCMutex> hold(mutex());
  for (auto entry = objects_.begin(); entry != objects_.end(); ++entry) {
    if (entry->in() == object) {
      objects_.erase(entry);
      return true;
    }
  }
  return false;
}

void ServantObMgr::destroy_services() {
  std::list<CORBA::Object_var> taken;
  {
    JTCSynchronized<JTCMutex> hold(mutex());
    taken.swap(objects_);
  }
  for (CORBA::Object_var& object : taken) {
    if (CORBA::is_nil(object)) continue;
    Dispose(object);
  }
}

}  // namespace Zeplibhelper400
