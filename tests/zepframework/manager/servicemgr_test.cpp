// The service manager's lock wrappers, its guard, and the factory's getServiceMgr.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <utility>

#include <dunlib/logcapture.h>
#include <zepframework/servicemgrfactory.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "../../../libs/cpp/zepframework/lock/mrwlockhelper.h"
#include "../frameworktest.h"
#include "../lock/lockactors.h"
#include "support/testservicemgr.h"

// The calling thread's next allocation fails while t_failNextAllocation is set.
namespace {
thread_local bool t_failNextAllocation = false;
}

// Replaces the global operator new for the whole test program. The exchange clears the flag as it
// reads it, so exactly one allocation on the thread that set it fails and later ones succeed. A
// zero size becomes 1 because malloc(0) may return null, which would look like a failure here.
void* operator new(std::size_t size) {
  void* p = std::exchange(t_failNextAllocation, false) ? nullptr : std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
// Memory from the operator new above comes from malloc, so both delete forms must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace Zeplibhelper400 {
namespace {

using frameworktest::Report;
using frameworktest::Reports;
using Guard = MRWLockHelper<ServiceMgr>;

Dunlib400::CSmartRefCountPtr<ZepTest::TestServiceMgr> NewManager() {
  return Dunlib400::MakeRefCounted<ZepTest::TestServiceMgr>();
}

const Report kNotHolding{"ServiceMgr", "false", "Not holding a lock"};

TEST(ServiceMgr, LockThatRunsOutOfMemoryThrowsCode13) {
  auto manager = NewManager();
  ZepTest::Actor writer;
  // The write hold belongs to the actor's thread and lasts past this call, until the same actor
  // releases it after the loop.
  ASSERT_TRUE(writer.Start([&] { manager->lockModify(); return true; }).get().kind == ZepTest::Outcome::TRUE);

  // The other thread holds the write lock, so these requests must queue.
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "lockModify" : "lock");
    // Set right before the request, since any earlier allocation on this thread would use the
    // failure up.
    t_failNextAllocation = true;
    try {
      write ? manager->lockModify() : manager->lock();
      ADD_FAILURE() << "no exception";
    } catch (const ZEPFrameworkException& e) {
      // A cleared flag proves that the request itself reached operator new and met the failure.
      EXPECT_FALSE(t_failNextAllocation);
      EXPECT_EQ(e.errCode(), ZEPFrameworkException::OUT_OF_MEMORY);
      EXPECT_EQ(e.getResId(), 42502u);
      EXPECT_EQ(ZepTest::Narrow(e.details()), "Out of memory");
    }
  }
  // The get() waits for the release to finish, so the lock is free before this thread asks for it
  // again.
  writer.Start([&] { manager->releaseLock(); return true; }).get();
  Dunlib400::SLogCapture capture;
  manager->lockModify();
  manager->releaseLock();
  EXPECT_TRUE(Reports(capture).empty()) << "the failed requests left nothing behind";
}

TEST(ServiceMgr, WriteLockInsideReadHoldIsReportedAndRefused) {
  auto manager = NewManager();
  Dunlib400::SLogCapture capture;
  manager->lock();
  try {
    // Waiting here could never end, because the thread would be waiting for its own read hold; the
    // manager must throw instead.
    manager->lockModify();
    ADD_FAILURE() << "no exception";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(e.errCode(), ZEPFrameworkException::NOT_RECOVERABLE);
    EXPECT_EQ(ZepTest::Narrow(e.details()), "upgrade to write lock is not supported");
    EXPECT_EQ(e.getResId(), 61313u);
  }
  EXPECT_EQ(Reports(capture), (std::vector<Report>{{"ServiceMgr", "false", "upgrade to write lock is not supported"}}));

  capture.Clear();
  manager->releaseLock();  // the read hold, still of depth one
  EXPECT_TRUE(Reports(capture).empty());
  manager->releaseLock();  // nothing held: a report, no exception
  EXPECT_EQ(Reports(capture), (std::vector<Report>{kNotHolding}));
}

TEST(MRWLockHelper, ReleasesOnlyWhatItsOwnLockCallTook) {
  auto manager = NewManager();
  Dunlib400::SLogCapture capture;
  {
    Guard held(manager.get(), Guard::WRITE);
    // A read inside the same thread's write hold is accepted. The guards unwind in reverse order,
    // and a release too many would show up as a "Not holding a lock" report.
    Guard nested(manager.get(), Guard::READ);
  }
  EXPECT_TRUE(Reports(capture).empty());

  // A refused write inside a read hold: the guard is never made, so the
  // outer hold keeps its one level.
  manager->lock();
  EXPECT_THROW(Guard(manager.get(), Guard::WRITE), ZEPFrameworkException);
  // Drops the report of the refused write, so that what follows shows the releases alone.
  capture.Clear();
  manager->releaseLock();
  EXPECT_TRUE(Reports(capture).empty());
  // The pair of releases measures the depth: at one level the first is silent and the second
  // reports. Had the refused guard released something, the first would already have reported.
  manager->releaseLock();
  EXPECT_EQ(Reports(capture), (std::vector<Report>{kNotHolding}));

  capture.Clear();
  { Guard none(nullptr, Guard::READ); }
  // One report covers the guard's whole life, construction and destruction together, and no
  // exception leaves it.
  EXPECT_EQ(Reports(capture), (std::vector<Report>{{"MRWLockHelper", "m_pointer != NULL", "The pointer shouldn't be null"}}));
}

TEST(ServiceMgrFactory, GetServiceMgrGivesTheStoredManagerOrReportsItsAbsence) {
  const Report absent{"ServiceMgrFactory", "s_svcMgr!= NULL",
                      "ServiceMgrFactory::Init must be called before use getServiceMgr()"};
  Dunlib400::SLogCapture capture;
  // Needs a factory that holds no manager, so a test before this one must not leave one installed.
  EXPECT_FALSE(ServiceMgrFactory::getServiceMgr());
  EXPECT_EQ(Reports(capture), (std::vector<Report>{absent}));

  auto manager = NewManager();
  {
    ZepTest::ScopedServiceMgr installed(manager);
    Dunlib400::CSmartRefCountPtr<IServiceMgr> got = ServiceMgrFactory::getServiceMgr();
    EXPECT_EQ(got.get(), manager.get());
    EXPECT_EQ(manager->getRefCount(), 3);  // ours, the factory's, got
  }
  // Both the local reference and the installed one ended with the scope, which takes the count
  // from 3 back to 1.
  EXPECT_EQ(manager->getRefCount(), 1);
  capture.Clear();
  EXPECT_FALSE(ServiceMgrFactory::getServiceMgr());
  EXPECT_EQ(Reports(capture), (std::vector<Report>{absent}));
}

}  // namespace
}  // namespace Zeplibhelper400
