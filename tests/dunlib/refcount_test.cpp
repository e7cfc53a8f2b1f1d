#include <dunlib/refcount.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Dunlib400;

namespace {
struct Counted : CRefCount {
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() override { ++*deaths; }
  int* deaths;
};
}  // namespace

TEST(CSmartRefCountPtr, AdoptAndShareAreDistinct) {
  int deaths = 0;
  {
    auto adopted = MakeRefCounted<Counted>(&deaths);
    EXPECT_EQ(adopted->getRefCount(), 1);
    CSmartRefCountPtr<Counted> shared(adopted.get(), AddRef);
    EXPECT_EQ(adopted->getRefCount(), 2);
    CSmartRefCountPtr<Counted> moved = std::move(shared);
    EXPECT_EQ(adopted->getRefCount(), 2);
    moved = adopted;  // self-share: count unchanged
    EXPECT_EQ(adopted->getRefCount(), 2);
    moved = moved;
    EXPECT_EQ(adopted->getRefCount(), 2);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(CRefCount, ConcurrentHoldersReleaseExactlyOnce) {
  int deaths = 0;
  auto p = MakeRefCounted<Counted>(&deaths);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([p] {
      for (int i = 0; i < 10000; ++i) CSmartRefCountPtr<Counted> copy = p;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(p->getRefCount(), 1);
  p.reset();
  EXPECT_EQ(deaths, 1);
}

// A holder of an uncounted pointer takes a reference while the object lives,
// and none once its count reached zero: a going object is never revived.
TEST(CRefCount, AddRefUnlessZeroNeverRevivesAGoingObject) {
  struct Probe : CRefCount {
    explicit Probe(bool& revived) : revived(revived) {}
    ~Probe() override { revived = addRefUnlessZero(); }
    bool& revived;
  };
  bool revived = true;
  auto probe = MakeRefCounted<Probe>(revived);
  ASSERT_TRUE(probe->addRefUnlessZero());
  EXPECT_EQ(probe->getRefCount(), 2);
  probe->release();
  probe.reset();  // the destructor runs with the count at zero
  EXPECT_FALSE(revived);
}
