#ifndef ZEPFRAMEWORK_MRWLOCKHELPER_H
#define ZEPFRAMEWORK_MRWLOCKHELPER_H

// MRWLockHelper: holds the lock of an owner (the service manager, the session
// pool, a session) for a scope. It keeps a counted reference to the owner,
// takes the owner's read (lock) or write (lockModify) lock, and gives one
// level back (releaseLock) when it goes out of scope. When the lock call
// throws, the guard is never made, so nothing is given back; without an
// owner it reports "The pointer shouldn't be null" and does nothing.
//
//   MRWLockHelper<ServiceMgr> held(manager, MRWLockHelper<ServiceMgr>::WRITE);

#include <dunlib/refcount.h>

#include "../frameworkassert.h"

namespace Zeplibhelper400 {

template <class Owner>
class MRWLockHelper {
 public:
  enum Mode { READ, WRITE };

  MRWLockHelper(Owner* owner, Mode mode) : m_pointer(owner, Dunlib400::AddRef) {
    if (!m_pointer) {
      ZEP_FRAMEWORK_ASSERT("MRWLockHelper", u"m_pointer != NULL", u"The pointer shouldn't be null");
      return;
    }
    if (mode == READ)
      m_pointer->lock();
    else
      m_pointer->lockModify();
  }
  ~MRWLockHelper() {
    if (m_pointer) m_pointer->releaseLock();
  }
  MRWLockHelper(const MRWLockHelper&) = delete;
  MRWLockHelper& operator=(const MRWLockHelper&) = delete;

 private:
  Dunlib400::CSmartRefCountPtr<Owner> m_pointer;
};

}  // namespace Zeplibhelper400

#endif
