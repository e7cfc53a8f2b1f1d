// RawCMSDirectory when memory runs out while a query's answer comes in: the
// process's large allocations fail on the test's thread while it asks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include <dunlib/refcount.h>
#include <zepframework/rawcmsdirectory.h>
#include <zepframework/serverspec.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "support/orbfixture.h"
#include "support/standincms.h"
#include "support/standinservicemgr.h"
#include "support/widetext.h"

namespace {

// While set, an allocation of this many bytes or more fails on this thread.
thread_local std::size_t t_failFrom = 0;

void* Allocate(std::size_t size) {
  if (t_failFrom != 0 && size >= t_failFrom) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace Dunlib400;
using namespace Zeplibhelper400;

TEST(RawCMSDirectoryMemory, AnAllocationFailureIsCode13AndLeavesTheCallersRows) {
  // One row whose name takes about 2 MB as it is read.
  ZepTest::StandInCms cms("{\"cluster\": \"zepcluster\", \"servers\": [{\"id\": 101, \"name\": \"" +
                          std::string(500000, 'n') + "\", \"server\": \"srv\", \"kind\": \"pjs\"}]}");
  ASSERT_EQ("", cms.error());
  const CSmartRefCountPtr<ZepTest::StandInServiceMgr> manager =
      MakeRefCounted<ZepTest::StandInServiceMgr>(ZepTest::TestOrb());
  const ZepTest::ScopedServiceMgr installed(manager);
  const CSmartRefCountPtr<RawCMSDirectory> directory = MakeRefCounted<RawCMSDirectory>();
  const ServerSpec::Ptr spec(new ServerSpec(u"", u"pjs", ZepTest::Wide(cms.name()), u""));

  // The first find connects and succeeds; the second meets the failure.
  IDirectory::Rows found;
  directory->find(spec, u"user", u"SI_SERVER_NAME", 0, found);
  ASSERT_EQ(found.size(), 1u);
  cms.LinesThrough("free");
  IDirectory::Rows rows(3);  // a caller's rows
  try {
    t_failFrom = 1 << 20;
    directory->find(spec, u"user", u"SI_SERVER_NAME", 0, rows);
    t_failFrom = 0;
    ADD_FAILURE() << "no exception";
  } catch (const ZEPFrameworkException& e) {
    t_failFrom = 0;
    EXPECT_EQ(e.errCode(), ZEPFrameworkException::OUT_OF_MEMORY);
    EXPECT_EQ(e.details(), u"Out of memory");
    EXPECT_EQ(e.getResId(), 42502u);
  } catch (...) {
    t_failFrom = 0;
    ADD_FAILURE() << "another exception";
  }
  EXPECT_EQ(rows, IDirectory::Rows(3));
  EXPECT_EQ(cms.LinesThrough("free").back(), "free");  // the store is freed still
}
