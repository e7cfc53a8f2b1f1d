/*
 * Each wrapper makes one call on the lock and turns a SynchronizationException into an assertion
 * or a framework exception. Three of them share Report, while the noexcept one does its own
 * reporting.
 */
#include "lockwrappers.h"

#include <zeplibhelper/zepframeworkexception.h>

#include "frameworkassert.h"
#include "frameworkmessages.h"
#include "outofmemory.h"

namespace Zeplibhelper400::detail {

namespace {

void Report(const SynchronizationException& e, const LockReports& reports, std::u16string_view text) {
  // Running out of memory leaves from here as an exception, so the assertion below and the rest of
  // the caller's handler are skipped.
  if (e.getCode() == SynchronizationException::OUT_OF_MEMORY) ThrowOutOfMemory();
  ZEP_FRAMEWORK_ASSERT(reports.source, u"false", text, e.getText().view());
}

}  // namespace

void ReadLockOrReport(MRWLock& lock, const LockReports& reports) {
  try {
    lock.readLock();
  } catch (const SynchronizationException& e) {
    Report(e, reports, reports.readRefused);
  }
}

void WriteLockOrThrow(MRWLock& lock, const LockReports& reports) {
  try {
    lock.writeLock();
  } catch (const SynchronizationException& e) {
    Report(e, reports, reports.writeRefused);
    // Reporting alone would let the caller go on to change data while it holds only a read lock.
    if (e.getCode() == SynchronizationException::UPGRADE_NOT_SUPPORTED)
      throw ZEPFrameworkException(ZEPFrameworkException::NOT_RECOVERABLE, e.getText().c_str(), kMsgUpgradeRefused);
  }
}

bool WriteLockOrReport(MRWLock& lock, const LockReports& reports) noexcept {
  try {
    lock.writeLock();
    return true;
  } catch (const SynchronizationException& e) {
    // Report is bypassed because its out-of-memory exception would leave a noexcept function and
    // end the process.
    ZEP_FRAMEWORK_ASSERT(reports.source, u"false", reports.writeRefused, e.getText().view());
  } catch (...) {
    ZEP_FRAMEWORK_ASSERT(reports.source, u"false", reports.writeRefused, u"unknown failure");
  }
  return false;
}

void ReleaseOrReport(MRWLock& lock, const LockReports& reports) {
  try {
    lock.unlock();
  } catch (const SynchronizationException& e) {
    Report(e, reports, reports.releaseRefused);
  }
}

}  // namespace Zeplibhelper400::detail
