#ifndef ZEPLIBHELPER_APSCLUSTERCACHEMANAGER_H
#define ZEPLIBHELPER_APSCLUSTERCACHEMANAGER_H

// The cluster member cache: which hosts belong to which cluster of central
// servers, kept in the user's registry hive as one value per cluster, named
// after the cluster ("@" first), whose data is the member list: each host
// quoted (SocksHelpers::QuoteForRegistry) and followed by ";", lower-cased.
//
//   CAPSClusterCacheManager cache;                     // .../Enterprise/CMSClusterMembers
//   cache.UpdateCache(u"@prod", u"cms1;cms2;", false);
//   SWCharString cluster, members;
//   cache.GetCachedMembers(SWCharStringCI(u"cms2"), cluster, members);   // "@prod", "cms1;cms2;"
//
// CClusterCacheManagerBackend is the same cache of the central servers'
// back-end members, under "CMSBackendClusterMembers". Each manager keeps its
// values under its own sub-key of the user's "Enterprise" key.
//
// Each object serialises its own GetCachedMembers and UpdateCache calls with
// its critical section, then takes the registry store's lock only. One
// UpdateCache reads, computes and writes the whole key as one change of the
// store, in one write, so updates by two objects or two processes keep a host
// in one cluster. Registry store failures throw SRegistryException.

#include <dunlib/containers.h>
#include <dunlib/swcharstring.h>
#include <dunlib/sync.h>
#include <zeplibhelper/apsclustermembersregistry.h>

namespace Zeplibhelper400 {

// Thrown by GetCachedMembers when a host may belong to several clusters.
class MultiClusterException {
 public:
  MultiClusterException() = default;
  MultiClusterException(const MultiClusterException&) = default;
  MultiClusterException& operator=(const MultiClusterException&) { return *this; }
};

class CAPSClusterCacheManager {
 public:
  using MemberSet = Dunlib400::SISet<Dunlib400::SWCharStringCI>;

  CAPSClusterCacheManager();  // sub-key "CMSClusterMembers"
  explicit CAPSClusterCacheManager(const Dunlib400::SWCharString& subKey);
  // A copy views the same key and has a critical section of its own.
  CAPSClusterCacheManager(const CAPSClusterCacheManager& other);
  CAPSClusterCacheManager& operator=(const CAPSClusterCacheManager& other);
  ~CAPSClusterCacheManager() = default;

  // For a cluster name: cluster := name, members := its stored list ("" when
  // none). For a host: the cluster whose list names the host (host matching
  // with default port 6400); when no list names it for sure but exactly one
  // list may (short and full names), that one; when several may, throws
  // MultiClusterException. A host in no cluster gives an empty cluster and
  // members := the host. True when members is not empty.
  bool GetCachedMembers(const Dunlib400::SWCharStringCI& name, Dunlib400::SWCharString& cluster,
                        Dunlib400::SWCharString& members);

  // Stores `members` as the list of `cluster` and takes the newly listed
  // hosts out of every other cluster (deleting a cluster left empty), so a
  // host belongs to one cluster at most. With merge, the hosts dropped from
  // the cluster's stored list stay listed after the new ones. A list equal
  // to the stored one but for case writes nothing. When `cluster` is not a
  // cluster name only the hosts are taken out of every cluster.
  void UpdateCache(const Dunlib400::SWCharString& cluster, const Dunlib400::SWCharString& members, bool merge);

  // True for a text whose first character is '@'.
  static bool IsClusterName(const Dunlib400::SWCharString& text);
  // set := the unquoted non-empty items of the list, each ended by ";" (text
  // after the last ";" is dropped); true when the set is not empty.
  static bool ClusterListToSet(const Dunlib400::SWCharString& list, MemberSet& set);
  // list := every member in set order, quoted, each followed by ";".
  static void ClusterSetToList(const MemberSet& set, Dunlib400::SWCharString& list);

 private:
  Dunlib400::CS_Wrapper lock_;
  UserAPSClusterMembersRegistry registry_;
};

class CClusterCacheManagerBackend : public CAPSClusterCacheManager {
 public:
  CClusterCacheManagerBackend();  // sub-key "CMSBackendClusterMembers"
};

}  // namespace Zeplibhelper400

#endif
