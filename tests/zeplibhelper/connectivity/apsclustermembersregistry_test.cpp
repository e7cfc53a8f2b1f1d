/*
 * Checks the hive and key path behind each view of the cluster keys, and that a value written
 * through the machine view stays invisible to the user and backend views.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/apsclustermembersregistry.h>

using namespace Dunlib400;

TEST(APSClusterMembersRegistry, MachineAndUserViewsOfTheClusterKeys) {
  SRegistry::UseInMemoryStoreForTesting();
  APSClusterMembersRegistry machine;
  APSClusterMembersRegistry backend(u"CMSBackendClusterMembers");
  UserAPSClusterMembersRegistry user;
  EXPECT_EQ(machine.getKeyPath(), SWCharString(u"Software/Velmarch/Enterprise/CMSClusterMembers"));
  EXPECT_EQ(machine.getHive(), SRegistryHive::Machine);
  EXPECT_EQ(backend.getKeyPath(), SWCharString(u"Software/Velmarch/Enterprise/CMSBackendClusterMembers"));
  EXPECT_EQ(user.getKeyPath(), machine.getKeyPath());
  EXPECT_EQ(user.getHive(), SRegistryHive::User);

  machine.WriteValue(u"@Prod", u"a;b;");
  // A new object finds the value under another case, so values live in the shared store and names
  // ignore case.
  EXPECT_EQ(APSClusterMembersRegistry().ReadValue(u"@prod"), SWCharString(u"a;b;"));
  EXPECT_EQ(user.ReadValue(u"@Prod"), SWCharString());
  EXPECT_EQ(backend.ReadValue(u"@Prod"), SWCharString());
  SRegistry::UseFileStore();
}
