#ifndef ZEPLIBHELPER_APSCLUSTERMEMBERSREGISTRY_H
#define ZEPLIBHELPER_APSCLUSTERMEMBERSREGISTRY_H

// The registry views of the cluster member cache: one text value per
// cluster, named after the cluster ("@" first), holding its member list.
//
//   APSClusterMembersRegistry()        machine: Software/Velmarch/Enterprise/CMSClusterMembers
//   APSClusterMembersRegistry(u"CMSBackendClusterMembers")   the back-end members' key
//   UserAPSClusterMembersRegistry()    the same key in the user's hive
//
// Both are global classes, as the cache's callers name them.

#include <dunlib/registry.h>

class APSClusterMembersRegistry : public Dunlib400::EnterpriseRegistry {
 public:
  explicit APSClusterMembersRegistry(const Dunlib400::SWCharString& subKey = u"CMSClusterMembers")
      : EnterpriseRegistry(subKey, true) {}
};

class UserAPSClusterMembersRegistry : public Dunlib400::UserCompanyRegistry {
 public:
  explicit UserAPSClusterMembersRegistry(const Dunlib400::SWCharString& subKey = u"CMSClusterMembers")
      : UserCompanyRegistry(u"Enterprise") {
    appendKey(subKey);
  }
};

#endif
