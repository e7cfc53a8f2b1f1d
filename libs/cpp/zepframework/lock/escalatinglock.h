#ifndef ZEPFRAMEWORK_ESCALATINGLOCK_H
#define ZEPFRAMEWORK_ESCALATINGLOCK_H

// EscalatingLock: the service manager's lock over one server-controller
// operation. It keeps a counted reference on the manager, takes the read (or
// write) lock, and escalate() gives the read lock back and takes the write
// lock, once; the write lock then stays. release() and the destructor give
// back the one level held. When lockModify throws (a read hold of the caller
// cannot be upgraded), nothing is held any more and nothing is given back.
//
//   EscalatingLock held(owner, EscalatingLock::READ);
//   if (!handler->queryServer(spec, false, found)) { held.escalate(); ... }

#include <functional>

#include <dunlib/refcount.h>

#include "../frameworkassert.h"
#include "../manager/servicemgr.h"

namespace Zeplibhelper400::detail {

class EscalatingLock {
 public:
  enum Mode { READ, WRITE };

  EscalatingLock(ServiceMgr* owner, Mode mode) : m_owner(owner, Dunlib400::AddRef) {
    if (!m_owner) {
      ZEP_FRAMEWORK_ASSERT("ServerController", u"m_pointer != NULL", u"The pointer shouldn't be null");
      return;
    }
    if (mode == READ) {
      m_owner->lock();
      m_state = READ_HELD;
    } else {
      m_owner->lockModify();
      m_state = WRITE_HELD;
    }
  }
  ~EscalatingLock() { release(); }
  EscalatingLock(const EscalatingLock&) = delete;
  EscalatingLock& operator=(const EscalatingLock&) = delete;

  bool isWrite() const { return m_state == WRITE_HELD; }

  void escalate() {
    if (!m_owner || m_state == WRITE_HELD) return;
    release();
    m_owner->lockModify();
    m_state = WRITE_HELD;
  }

  void release() {
    if (m_state == NONE) return;
    m_state = NONE;
    m_owner->releaseLock();
  }

 private:
  enum State { NONE, READ_HELD, WRITE_HELD };

  Dunlib400::CSmartRefCountPtr<ServiceMgr> m_owner;
  State m_state = NONE;
};

// Runs query; on a miss escalates (unless the write lock is held) and runs it
// again; on a second miss runs build and then query once more. query empties
// its result set first. The last query's answer.
inline bool QueryEscalateBuild(EscalatingLock& held, const std::function<bool()>& query,
                               const std::function<void()>& build) {
  if (query()) return true;
  if (!held.isWrite()) {
    held.escalate();
    if (query()) return true;
  }
  build();
  return query();
}

}  // namespace Zeplibhelper400::detail

#endif
