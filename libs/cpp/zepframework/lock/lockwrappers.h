#ifndef ZEPFRAMEWORK_LOCKWRAPPERS_H
#define ZEPFRAMEWORK_LOCKWRAPPERS_H

// The lock, lockModify and releaseLock of every owner of an MRWLock (the
// service manager, the session pool, a session): each waits without limit
// and maps the lock's SynchronizationException:
//   - OUT_OF_MEMORY becomes ZEPFrameworkException code 13 (42502);
//   - a refused write request (a read hold's upgrade) is reported as an
//     assertion with the owner's writeRefused text and then becomes
//     ZEPFrameworkException code 17 (61313) with the lock's text, so that
//     nothing changes data under a shared hold;
//   - any other failure is reported with the owner's text and the call
//     returns without the lock taken or given back.
// In the owner's texts "%1" is the lock's own text.
// WriteLockOrReport is the form for destructors: every failure, out of
// memory included, is only reported, and it answers whether the lock is held.
//
//   const LockReports kReports{"ServiceMgr", u"lock(): this should never happen", u"%1", u"%1"};
//   ReadLockOrReport(*m_lock, kReports);

#include <string_view>

#include "mrwlock.h"

namespace Zeplibhelper400::detail {

struct LockReports {
  const char* source;  // the owner's class, the assertion's source
  std::u16string_view readRefused;
  std::u16string_view writeRefused;
  std::u16string_view releaseRefused;
};

void ReadLockOrReport(MRWLock& lock, const LockReports& reports);
void WriteLockOrThrow(MRWLock& lock, const LockReports& reports);
bool WriteLockOrReport(MRWLock& lock, const LockReports& reports) noexcept;
void ReleaseOrReport(MRWLock& lock, const LockReports& reports);

}  // namespace Zeplibhelper400::detail

#endif
