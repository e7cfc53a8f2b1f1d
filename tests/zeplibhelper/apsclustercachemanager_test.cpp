/*
 * Plants raw registry values through view_, runs lookups and updates through cache_, and reads the
 * values back through view_ to see what was stored. Each value maps a name to a list text in which
 * a semicolon ends each member. The fixture switches the registry to an in-memory store before
 * each test and back to the file store after it, so tests start without each other's values. The
 * first test needs no store, as it only converts between names, list texts and sets.
 */
#include <dunlib/registrystore.h>
#include <gtest/gtest.h>
#include <zeplibhelper/apsclustercachemanager.h>

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

using MemberSet = CAPSClusterCacheManager::MemberSet;

// GoogleTest builds view_ and cache_ before SetUp runs, so both exist before the in-memory store
// is selected.
class CAPSClusterCacheManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { SRegistry::UseInMemoryStoreForTesting(); }
  void TearDown() override { SRegistry::UseFileStore(); }

  UserAPSClusterMembersRegistry view_;
  CAPSClusterCacheManager cache_;
};

}  // namespace

TEST(CAPSClusterCacheManager, ClusterNamesAndListTexts) {
  EXPECT_TRUE(CAPSClusterCacheManager::IsClusterName(u"@c"));
  EXPECT_FALSE(CAPSClusterCacheManager::IsClusterName(u"c@"));
  EXPECT_FALSE(CAPSClusterCacheManager::IsClusterName(u""));

  struct Case {
    const char16_t* list;
    // An empty expected set also means that ClusterListToSet must return false.
    MemberSet set;
  } cases[] = {
      {u"a;b", {SWCharString(u"a")}},
      {u"a;b;", {SWCharString(u"a"), SWCharString(u"b")}},
      {u";;", {}},
      {u"A;a;x%3By;", {SWCharString(u"a"), SWCharString(u"x;y")}},
  };
  // A member counts only once its semicolon is there: "a;b" gives just a, while "a;b;" gives both.
  // "A;a;" collapses to one entry because the set ignores case, and %3B is read back as a
  // semicolon inside a name.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(SWCharString(c.list).str()));
    // The stale entry shows that the output set is emptied first, even for ";;", where nothing is
    // found.
    MemberSet set{SWCharString(u"stale")};
    EXPECT_EQ(CAPSClusterCacheManager::ClusterListToSet(c.list, set), !c.set.empty());
    EXPECT_EQ(set, c.set);
  }

  SWCharString list;
  // The set sorts without regard to case, so a comes before B. The semicolon inside h;1 must be
  // escaped, or reading the list back would split it into two members.
  CAPSClusterCacheManager::ClusterSetToList({SWCharString(u"B"), SWCharString(u"a"), SWCharString(u"h;1")}, list);
  EXPECT_EQ(list, SWCharString(u"a;B;h%3B1;"));
  MemberSet back;
  CAPSClusterCacheManager::ClusterListToSet(list, back);
  EXPECT_EQ(back.count(SWCharString(u"h;1")), 1u);
}

TEST_F(CAPSClusterCacheManagerTest, LooksUpClustersAndHosts) {
  view_.WriteValue(u"@prod", u"cms1.example.com:6400;cms2.example.com:6400;");
  view_.WriteValue(u"notacluster", u"cms3.example.com;");
  SWCharString cluster = u"old", members = u"old";

  // A lookup by cluster name ignores case and hands back the name as asked for, not as stored.
  EXPECT_TRUE(cache_.GetCachedMembers(SWCharString(u"@PROD"), cluster, members));
  EXPECT_EQ(cluster, SWCharString(u"@PROD"));
  EXPECT_EQ(members, SWCharString(u"cms1.example.com:6400;cms2.example.com:6400;"));

  EXPECT_FALSE(cache_.GetCachedMembers(SWCharString(u"@none"), cluster, members));
  EXPECT_EQ(members, SWCharString());

  // A host is found through the member lists, here without the port that the stored member has.
  // This time the cluster comes back in its stored spelling.
  EXPECT_TRUE(cache_.GetCachedMembers(SWCharString(u"CMS2.example.com"), cluster, members));
  EXPECT_EQ(cluster, SWCharString(u"@prod"));

  // The value's name has no leading @, so the host is known but belongs to no cluster: the call
  // succeeds with an empty cluster and the host alone as members.
  EXPECT_TRUE(cache_.GetCachedMembers(SWCharString(u"cms3.example.com"), cluster, members));
  EXPECT_EQ(cluster, SWCharString());
  EXPECT_EQ(members, SWCharString(u"cms3.example.com"));
}

TEST_F(CAPSClusterCacheManagerTest, PossibleMatchesDecideOnlyWhenThereIsOne) {
  // A short host name against a longer stored one is only a possible match, and it is accepted
  // while no second cluster offers another.
  view_.WriteValue(u"@a", u"zepnohost.a.invalid;");
  SWCharString cluster, members;
  EXPECT_TRUE(cache_.GetCachedMembers(SWCharString(u"zepnohost"), cluster, members));
  EXPECT_EQ(cluster, SWCharString(u"@a"));

  view_.WriteValue(u"@b", u"zepnohost.b.invalid;");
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

  // Moving h into @A takes it out of both @B and @C. @B had no other member, so its value goes and
  // only @A and @C are left to enumerate.
  cache_.UpdateCache(u"@A", u"X;H;", false);
  EXPECT_EQ(view_.ReadValue(u"@A"), SWCharString(u"x;h;"));
  EXPECT_EQ(view_.ReadValue(u"@B"), SWCharString());  // left empty: deleted
  EXPECT_EQ(view_.EnumValues().size(), 2u);
  EXPECT_EQ(view_.ReadValue(u"@C"), SWCharString(u"k;"));

  cache_.UpdateCache(u"k", u"k;", false);  // not a cluster: only takes k out
  EXPECT_EQ(view_.ReadValue(u"@C"), SWCharString());
  EXPECT_EQ(view_.ReadValue(u"k"), SWCharString());
}

TEST_F(CAPSClusterCacheManagerTest, MergeKeepsTheDroppedMembers) {
  view_.WriteValue(u"@A", u"x;y;");
  // With true, y stays although the new list lacks it; with false, the new list replaces the old
  // one.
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
  // The copy is of the base class, yet it must go on reading the backend's values and not those of
  // cache_.
  CAPSClusterCacheManager backendCopy(backend);
  backendCopy.GetCachedMembers(SWCharString(u"@prod"), cluster, members);
  EXPECT_EQ(members, SWCharString(u"db1;"));
  EXPECT_EQ(UserAPSClusterMembersRegistry(u"CMSBackendClusterMembers").ReadValue(u"@prod"), SWCharString(u"db1;"));
  EXPECT_EQ(view_.ReadValue(u"@prod"), SWCharString(u"cms1;"));
  EXPECT_EQ(APSClusterMembersRegistry().ReadValue(u"@prod"), SWCharString());  // the machine hive stays empty
}
