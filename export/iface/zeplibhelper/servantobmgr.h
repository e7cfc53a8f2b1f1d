#ifndef ZEPLIBHELPER_SERVANTOBMGR_H
#define ZEPLIBHELPER_SERVANTOBMGR_H

// ServantObMgr: the CORBA objects a server host created for one client
// (one client handle), so that all of them leave the ORB together when the
// client goes away, plus the client's last-activity time stamp.
//
// Reference counted: create with new (count 1), hold in a CSmartRefCountPtr;
// the last release() destroys the manager, which disposes of every object
// still listed. Objects are BOA objects; disposing of one takes it off the
// BOA (a reference that is not a local BOA object is only dropped).
//
// Thread safety: the manager's own mutex guards the list and the time stamp;
// only the logger's lock is taken under it, and the BOA is called outside it.
// Every operation may be called from any thread.
//
//   CSmartRefCountPtr<ServantObMgr> mgr(new ServantObMgr(orb, u"client-17"));
//   mgr->add_service(servant->_this());
//   mgr->update_ts(SDateTime::GetCurrentDateTime());

#include <omniORB4/CORBA.h>

#include <list>

#include <dunlib/jtc.h>
#include <dunlib/refcount.h>
#include <dunlib/datetime.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class ServantObMgr : public Dunlib400::JTCMutex, public Dunlib400::CRefCount {
 public:
  // Keeps a duplicate of `orb`; the last activity is now.
  ServantObMgr(CORBA::ORB_ptr orb, const Dunlib400::SWCharString& handle);
  ServantObMgr(const ServantObMgr&) = delete;
  ServantObMgr& operator=(const ServantObMgr&) = delete;

  Dunlib400::SWCharString get_Handle() const;

  void update_ts(const Dunlib400::SDateTime& when);
  // A copy taken under the mutex, so a concurrent update_ts cannot tear it.
  Dunlib400::SDateTime get_last_ts() const;

  // Appends `object` (the list takes a reference of its own). A nil object
  // is reported and appended all the same; disposal skips it.
  void add_service(CORBA::Object_ptr object);
  // Removes the first entry that is this very reference (pointer identity)
  // and drops its reference; false when there is none.
  bool remove_service(CORBA::Object_ptr object);

  // Disposes of every listed object and empties the list. Takes the list
  // under the mutex and calls the BOA outside it.
  virtual void destroy_services();

 protected:
  ~ServantObMgr() override;

 private:
  Dunlib400::JTCMutex& mutex() const { return const_cast<ServantObMgr&>(*this); }

  CORBA::ORB_var orb_;
  const Dunlib400::SWCharString handle_;
  Dunlib400::SDateTime lastActivity_;
  std::list<CORBA::Object_var> objects_;
};

}  // namespace Zeplibhelper400

#endif
