/*
 * Checks the cache that remembers which hosts belong to which cluster, stored as one registry
 * value for each cluster: the name starts with @ and the data is a list of hosts, each closed by a
 * semicolon. The tests write through either the cache or a plain registry view of the same key,
 * and read the result through the other. Most run on an in-memory store; those that need a second
 * process or count file writes use registry files in a scratch folder. The choice of store holds
 * for the whole process, so a fixture that changes it has to do so before the first access.
 */
#include <dunlib/registrystore.h>
#include <gtest/gtest.h>
#include <zeplibhelper/apsclustercachemanager.h>

#include <string>

#include "support/scratchfolder.h"
#include "testsupport/environment.h"
#include "testsupport/forkedchild.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

using MemberSet = CAPSClusterCacheManager::MemberSet;

// Google Test constructs the two members before SetUp switches the store; the test bodies use them
// only after the switch.
class CAPSClusterCacheManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { SRegistry::UseInMemoryStoreForTesting(); }
  void TearDown() override { SRegistry::UseFileStore(); }

  UserAPSClusterMembersRegistry view_;
  CAPSClusterCacheManager cache_;
};

// The cache in registry files of a scratch folder.
class ClusterCacheFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is set before the file store is chosen, so that the store does not start with
    // another folder in force.
    ZepTest::SetEnvironmentVariable("ZEP_REGISTRY_DIR", scratch_.path().string());
    SRegistry::UseFileStore();
  }
  void TearDown() override {
    // The hook refers to a local counter of a test that has ended, so it must be gone before
    // anything writes to the registry again.
    SRegistry::SetBeforeReplaceHookForTesting(nullptr);
    ZepTest::UnsetEnvironmentVariable("ZEP_REGISTRY_DIR");
  }
  // Hosts(2) gives "host0;host1;". The names are plain ASCII, so each char can be widened by
  // itself.
  static SWCharString Hosts(int count) {
    std::u16string list;
    for (int i = 0; i < count; ++i) {
      const std::string name = "host" + std::to_string(i) + ";";
      list.append(name.begin(), name.end());
    }
    return SWCharString(std::move(list));
  }

  ZepTest::ScratchFolder scratch_{"clustercache_test"};
};

}  // namespace

TEST(CAPSClusterCacheManager, ClusterNamesAndListTexts) {
  EXPECT_TRUE(CAPSClusterCacheManager::IsClusterName(u"@c"));
  EXPECT_FALSE(CAPSClusterCacheManager::IsClusterName(u"c@"));
  EXPECT_FALSE(CAPSClusterCacheManager::IsClusterName(u""));

  struct Case {
    const char16_t* list;
    MemberSet set;
  } cases[] = {
      {u"a;b", {SWCharString(u"a")}},
      {u"a;b;", {SWCharString(u"a"), SWCharString(u"b")}},
      {u";;", {}},
      {u"A;a;x%3By;", {SWCharString(u"a"), SWCharString(u"x;y")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(SWCharString(c.list).str()));
    // The set starts with a stale member to show that the result replaces the old content, even
    // for ";;", which yields nothing and returns false.
    MemberSet set{SWCharString(u"stale")};
    EXPECT_EQ(CAPSClusterCacheManager::ClusterListToSet(c.list, set), !c.set.empty());
    EXPECT_EQ(set, c.set);
  }

  SWCharString list;
  CAPSClusterCacheManager::ClusterSetToList({SWCharString(u"B"), SWCharString(u"a"), SWCharString(u"h;1")}, list);
  // The set is ordered without regard to case, so a comes before B, where plain code order would
  // put B first. The semicolon in h;1 is escaped, or reading the list back would cut the name in
  // two.
  EXPECT_EQ(list, SWCharString(u"a;B;h%3B1;"));
  MemberSet back;
  CAPSClusterCacheManager::ClusterListToSet(list, back);
  EXPECT_EQ(back.count(SWCharString(u"h;1")), 1u);
}

TEST_F(CAPSClusterCacheManagerTest, LooksUpClustersAndHosts) {
  view_.WriteValue(u"@prod", u"cms1.example.com:6400;cms2.example.com:6400;");
  view_.WriteValue(u"notacluster", u"cms3.example.com;");
  SWCharString cluster = u"old", members = u"old";

  EXPECT_TRUE(cache_.GetCachedMembers(SWCharString(u"@PROD"), cluster, members));
  // A cluster asked for by name comes back in the caller's spelling. A failed lookup, as the next
  // one shows, clears the members left from an earlier call.
  EXPECT_EQ(cluster, SWCharString(u"@PROD"));
  EXPECT_EQ(members, SWCharString(u"cms1.example.com:6400;cms2.example.com:6400;"));

  EXPECT_FALSE(cache_.GetCachedMembers(SWCharString(u"@none"), cluster, members));
  EXPECT_EQ(members, SWCharString());

  // The stored member has a port and the question has none, and case differs too; the host is
  // still found, and the cluster is named as stored.
  EXPECT_TRUE(cache_.GetCachedMembers(SWCharString(u"CMS2.example.com"), cluster, members));
  EXPECT_EQ(cluster, SWCharString(u"@prod"));

  // The value that lists this host has a name without @, so it is not a cluster. The call still
  // succeeds: the cluster is empty and the host is its own only member.
  EXPECT_TRUE(cache_.GetCachedMembers(SWCharString(u"cms3.example.com"), cluster, members));
  EXPECT_EQ(cluster, SWCharString());
  EXPECT_EQ(members, SWCharString(u"cms3.example.com"));
}

TEST_F(CAPSClusterCacheManagerTest, PossibleMatchesDecideOnlyWhenThereIsOne) {
  // A short name against a full one is only a possible match. The .invalid domain is reserved and
  // does not resolve, so the outcome does not hang on the network the test runs in.
  view_.WriteValue(u"@a", u"zepnohost.a.invalid;");
  SWCharString cluster, members;
  EXPECT_TRUE(cache_.GetCachedMembers(SWCharString(u"zepnohost"), cluster, members));
  EXPECT_EQ(cluster, SWCharString(u"@a"));

  view_.WriteValue(u"@b", u"zepnohost.b.invalid;");
  // Two clusters now fit equally well, and the lookup throws rather than pick one.
  EXPECT_THROW(cache_.GetCachedMembers(SWCharString(u"zepnohost"), cluster, members), MultiClusterException);

  view_.WriteValue(u"@c", u"zepnohost;");  // a sure match ends the doubt
  EXPECT_TRUE(cache_.GetCachedMembers(SWCharString(u"zepnohost"), cluster, members));
  EXPECT_EQ(cluster, SWCharString(u"@c"));
}

TEST_F(CAPSClusterCacheManagerTest, UpdateKeepsEachHostInOneCluster) {
  view_.WriteValue(u"@A", u"x;y;");
  view_.WriteValue(u"@B", u"h;");
  view_.WriteValue(u"@C", u"h;k;");

  cache_.UpdateCache(u"@A", u"X;Y;", false);  // equal but for case: nothing written
  EXPECT_EQ(view_.ReadValue(u"@A"), SWCharString(u"x;y;"));

  // y is dropped, and h moves in from both other clusters. @B had nothing else and is deleted,
  // while @C keeps k.
  cache_.UpdateCache(u"@A", u"X;H;", false);
  EXPECT_EQ(view_.ReadValue(u"@A"), SWCharString(u"x;h;"));
  EXPECT_EQ(view_.ReadValue(u"@B"), SWCharString());  // left empty: deleted
  // ReadValue gives empty text for a missing value and for an empty one; the count of two, @A and
  // @C, proves that @B is really gone.
  EXPECT_EQ(view_.EnumValues().size(), 2u);
  EXPECT_EQ(view_.ReadValue(u"@C"), SWCharString(u"k;"));

  cache_.UpdateCache(u"k", u"k;", false);  // not a cluster: only takes k out
  EXPECT_EQ(view_.ReadValue(u"@C"), SWCharString());
  EXPECT_EQ(view_.ReadValue(u"k"), SWCharString());
}

TEST_F(CAPSClusterCacheManagerTest, MergeKeepsTheDroppedMembers) {
  view_.WriteValue(u"@A", u"x;y;");
  // With true as the last argument, y stays although the new list lacks it. The second update
  // passes false, and the list is replaced by z alone.
  cache_.UpdateCache(u"@A", u"X;", true);
  EXPECT_EQ(view_.ReadValue(u"@A"), SWCharString(u"x;y;"));
  cache_.UpdateCache(u"@A", u"z;", false);
  EXPECT_EQ(view_.ReadValue(u"@A"), SWCharString(u"z;"));
}

TEST_F(CAPSClusterCacheManagerTest, BackendKeepsItsOwnValuesAndCopiesShareTheKey) {
  CClusterCacheManagerBackend backend;
  backend.UpdateCache(u"@prod", u"db1;", false);
  cache_.UpdateCache(u"@prod", u"cms1;", false);
  SWCharString cluster, members;
  // The copy has the base type but reads the backend's value, so the choice of key is state that
  // the base class holds and copies.
  CAPSClusterCacheManager backendCopy(backend);
  backendCopy.GetCachedMembers(SWCharString(u"@prod"), cluster, members);
  EXPECT_EQ(members, SWCharString(u"db1;"));
  EXPECT_EQ(UserAPSClusterMembersRegistry(u"CMSBackendClusterMembers").ReadValue(u"@prod"), SWCharString(u"db1;"));
  EXPECT_EQ(view_.ReadValue(u"@prod"), SWCharString(u"cms1;"));
  EXPECT_EQ(APSClusterMembersRegistry().ReadValue(u"@prod"), SWCharString());  // the machine hive stays empty
}

// Two processes claim the same hosts for two clusters at once: the later
// update takes every host from the earlier cluster, which goes.
TEST_F(ClusterCacheFileTest, ConcurrentUpdatesByTwoProcessesKeepEachHostInOneCluster) {
  const SWCharString hosts = Hosts(30);
  UserAPSClusterMembersRegistry view;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    // Each round starts without values, so a cluster left by the round before cannot pass for a
    // result.
    for (const Dunlib400::RegistryValue& value : view.EnumValues()) view.DeleteValue(value.name);
    ZepTest::ForkedChild child([&] {
      CAPSClusterCacheManager().UpdateCache(u"@a", hosts, false);
      return 0;
    });
    // The parent updates while the child may still be at work; the values are read only after
    // Wait. An exit code of 0 shows that the child finished its own update.
    CAPSClusterCacheManager().UpdateCache(u"@b", hosts, false);
    const ZepTest::ProcessEnd end = child.Wait();
    ASSERT_EQ(end.exitCode, 0);
    const Dunlib400::RegistryValues values = view.EnumValues();
    // Either process may come last, so the test does not ask which cluster is left, only that
    // there is one and that it has all 30 hosts.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].data, hosts);
  }
}

TEST_F(ClusterCacheFileTest, OneUpdateIsOneWrite) {
  const SWCharString hosts = Hosts(200);
  CAPSClusterCacheManager cache;
  // The first cluster is stored before the hook is set, so that write is not counted.
  cache.UpdateCache(u"@old", hosts, false);
  int writes = 0;
  SRegistry::SetBeforeReplaceHookForTesting([&] { ++writes; });
  cache.UpdateCache(u"@new", hosts, false);
  // Taking 200 hosts from @old, deleting it and storing @new must reach the file in one
  // replacement. A write for each step would raise the count and let other processes see a
  // half-moved list.
  EXPECT_EQ(writes, 1);
  UserAPSClusterMembersRegistry view;
  EXPECT_EQ(view.ReadValue(u"@old"), SWCharString());
  EXPECT_EQ(view.ReadValue(u"@new"), hosts);
}
