/*
 * Remembers which hosts form a cluster, as values of one registry key: the value name is the
 * cluster name with a leading "@", the data a list of quoted hosts each ended by ";".
 * GetCachedMembers reads a cluster by its name or searches the lists for a host. UpdateCache
 * stores a cluster's list and takes newly gained hosts away from the other clusters, working on
 * sets made from the lists. Each object's lock_ guards its registry_, and an update does all its
 * reads and writes inside one Modify call.
 */
#include "zeplibhelper/apsclustercachemanager.h"

#include <dunlib/csisocket.h>
#include <dunlib/registry.h>
#include <dunlib/sockshelpers.h>

#include <algorithm>
#include <iterator>

namespace Zeplibhelper400 {

using Dunlib400::CS_Lock;
using Dunlib400::CSISocket;
using Dunlib400::RegistryValue;
using Dunlib400::SocksHelpers;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

constexpr char16_t kDefaultSubKey[] = u"CMSClusterMembers";
constexpr char16_t kBackendSubKey[] = u"CMSBackendClusterMembers";
constexpr int32_t kDefaultPort = 6400;

// The non-empty pieces of a list between ";" as stored; text after the last ";" is no piece.
template <class Visit>
void ForEachStoredItem(const SWCharString& list, Visit visit) {
  std::u16string_view rest = list.view();
  // "a;;b;c" gives a and b: the empty piece is skipped, and c has no ";" after it.
  for (size_t end = rest.find(u';'); end != std::u16string_view::npos; end = rest.find(u';')) {
    if (end > 0) visit(SWCharString(rest.substr(0, end)));
    rest.remove_prefix(end + 1);
  }
}

CAPSClusterCacheManager::MemberSet Difference(const CAPSClusterCacheManager::MemberSet& a,
                                              const CAPSClusterCacheManager::MemberSet& b) {
  CAPSClusterCacheManager::MemberSet result;
  // Both inputs must be sorted by the comparison used here, hence the set's own key_comp.
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()), a.key_comp());
  return result;
}

}  // namespace

CAPSClusterCacheManager::CAPSClusterCacheManager() : CAPSClusterCacheManager(kDefaultSubKey) {}

CAPSClusterCacheManager::CAPSClusterCacheManager(const SWCharString& subKey) : registry_(subKey) {}

// Only the registry key is copied; the new object starts with a lock of its own.
CAPSClusterCacheManager::CAPSClusterCacheManager(const CAPSClusterCacheManager& other) : registry_(other.registry_) {}

CAPSClusterCacheManager& CAPSClusterCacheManager::operator=(const CAPSClusterCacheManager& other) {
  if (this != &other) {
    CS_Lock guard(lock_);
    registry_ = other.registry_;
  }
  return *this;
}

bool CAPSClusterCacheManager::IsClusterName(const SWCharString& text) { return !text.isEmpty() && text[0] == u'@'; }

// Replaces the set's old content, and duplicates fall together. False means the list held no
// complete item.
bool CAPSClusterCacheManager::ClusterListToSet(const SWCharString& list, MemberSet& set) {
  set.clear();
  ForEachStoredItem(list, [&](const SWCharString& item) { set.insert(SocksHelpers::UnquoteForRegistry(item)); });
  return !set.empty();
}

void CAPSClusterCacheManager::ClusterSetToList(const MemberSet& set, SWCharString& list) {
  SWCharString result;
  for (const SWCharStringCI& member : set) {
    result += SocksHelpers::QuoteForRegistry(member).view();
    // The last item needs its ";" too, or ForEachStoredItem would drop it on the next read.
    result += u';';
  }
  list = result;
}

bool CAPSClusterCacheManager::GetCachedMembers(const SWCharStringCI& name, SWCharString& cluster,
                                               SWCharString& members) {
  cluster.clear();
  members.clear();
  CS_Lock guard(lock_);
  if (IsClusterName(name)) {
    cluster = name;
    members = registry_.ReadValue(name);
  } else {
    int possibleMatches = 0;
    bool matched = false;
    for (const RegistryValue& value : registry_.EnumValues()) {
      if (!IsClusterName(value.name)) continue;
      ForEachStoredItem(value.data, [&](const SWCharString& item) {
        // The visitor cannot stop the loop over the list, so it ignores the items after a certain
        // match.
        if (matched) return;
        bool possible = false;
        if (CSISocket::matchhosts(name, item, kDefaultPort, &possible)) {
          matched = true;
        } else if (!possible) {
          return;
        } else {
          ++possibleMatches;
        }
        // Reached for certain and possible matches alike. A certain match ends the search and wins
        // over earlier possible ones; a single possible match is accepted, but two or more with no
        // certain one throw.
        cluster = value.name;
        members = value.data;
      });
      if (matched) break;
    }
    if (!matched && possibleMatches > 1) throw MultiClusterException();
    // A host found in no list is returned as its own only member, with cluster left empty.
    if (members.isEmpty()) members = name;
  }
  return !members.isEmpty();
}

// One change of the registry key, so that two updates (two objects or two
// processes) cannot both read the old lists and each keep a host.
void CAPSClusterCacheManager::UpdateCache(const SWCharString& cluster, const SWCharString& members, bool merge) {
  CS_Lock guard(lock_);
  registry_.Modify([&](Dunlib400::RegistryKeyEdit& key) {
    // Without a cluster name previous stays empty, so every given host counts as added and is
    // taken out of the cluster that lists it; nothing is stored for the hosts themselves.
    const bool named = IsClusterName(cluster);
    MemberSet previous, next;
    if (named) {
      const SWCharString stored = key.ReadValue(cluster);
      // Leaves the whole edit: an unchanged list needs no write, and no other cluster is touched.
      if (stored.equalsNoCase(members)) return;
      ClusterListToSet(stored, previous);
    }
    ClusterListToSet(members, next);
    const MemberSet added = Difference(next, previous);
    const MemberSet removed = Difference(previous, next);

    // Every other cluster loses the hosts this one gains.
    if (!added.empty()) {
      for (const RegistryValue& value : key.EnumValues()) {
        if (!IsClusterName(value.name) || value.name.equalsNoCase(cluster)) continue;
        MemberSet others;
        if (!ClusterListToSet(value.data, others)) continue;
        const MemberSet kept = Difference(others, added);
        // An equal size means this cluster lost no host, so its value is not rewritten.
        if (kept.size() == others.size()) continue;
        // A cluster that loses its last host is deleted and not kept with an empty list.
        if (kept.empty()) {
          key.DeleteValue(value.name);
        } else {
          SWCharString list;
          ClusterSetToList(kept, list);
          key.WriteValue(value.name, list);
        }
      }
    }

    if (!named) return;
    SWCharString data = members;
    // Merging keeps hosts the new list lacks. With "a;b;" stored and "b;c;" given, a is in removed
    // and "b;c;a;" is written; without merge it is "b;c;". The given list must end in ";", or its
    // last host would run into the first one appended.
    if (merge && !removed.empty()) {
      SWCharString kept;
      ClusterSetToList(removed, kept);
      data += kept.view();
    }
    key.WriteValue(cluster, SocksHelpers::CMSListToLower(data));
  });
}

CClusterCacheManagerBackend::CClusterCacheManagerBackend() : CAPSClusterCacheManager(kBackendSubKey) {}

}  // namespace Zeplibhelper400
