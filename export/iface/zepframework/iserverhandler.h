#ifndef ZEPFRAMEWORK_ISERVERHANDLER_H
#define ZEPFRAMEWORK_ISERVERHANDLER_H

// IServerHandler: the server cache of one server kind, as the server
// controller sees it. After addRef, release and the destructor its
// operations come in this order:
//
//   manageCache        stale valid entries become invalid
//   queryServer        the cached servers of a spec (valid only, or all)
//   queryCluster       the same for the spec's cluster, whatever its name
//   buildServerInfo    refills the spec's servers from a directory
//   buildClusterInfo   the same for the spec's cluster
//   clearServerInfo    forgets the spec's servers
//   serversSpec        one spec per fallback candidate; false when none
//   selectServer       one server of the candidates, round robin
//   fillServerSpec     the spec of a chosen server
//   pingServers        the keep-alive pings of the kind
//   getServerIOR       the IOR to call for a chosen server
//   invalidateServer   marks the spec's servers failed
//
// Callers hold the service manager's lock: reading for lookups, writing for
// every change of the cache; pingServers is called without it.

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zepframework/idirectory.h>
#include <zepframework/qbset.h>
#include <zepframework/serverspec.h>

namespace Zeplibhelper400 {

class IServerHandler : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<IServerHandler>;
  using SpecPtr = ServerSpec::Ptr;
  using BagPtr = QBSet::BagPtr;
  using BagSet = QBSet::BagSet;
  using SpecArray = Dunlib400::SIArray<SpecPtr>;
  using String = Dunlib400::SWCharString;

  virtual void manageCache() = 0;
  virtual bool queryServer(const SpecPtr& spec, bool validOnly, BagSet& result) = 0;
  virtual bool queryCluster(const SpecPtr& spec, bool validOnly, BagSet& result) = 0;
  virtual void buildServerInfo(const SpecPtr& spec, const String& userUri, IDirectory::Ptr& directory) = 0;
  virtual void buildClusterInfo(const SpecPtr& spec, const String& userUri, IDirectory::Ptr& directory) = 0;
  virtual void clearServerInfo(const SpecPtr& spec) = 0;
  virtual bool serversSpec(const SpecPtr& spec, const String& userUri, const IDirectory::Ptr& directory,
                           SpecArray& result) = 0;
  virtual BagPtr selectServer(const BagSet& servers) = 0;
  virtual void fillServerSpec(const BagPtr& server, SpecPtr& spec) = 0;
  virtual void pingServers() = 0;
  virtual bool getServerIOR(const BagPtr& server, const SpecPtr& spec, String& ior) = 0;
  virtual void invalidateServer(const SpecPtr& spec) = 0;

 protected:
  ~IServerHandler() override = default;
};

}  // namespace Zeplibhelper400

#endif
