#ifndef ZEPFRAMEWORK_SERVERCONTROLLER_H
#define ZEPFRAMEWORK_SERVERCONTROLLER_H

// ServerController: the service manager's discovery and selection engine.
// For a spec it resolves the central server (CMS) and cluster through its own
// CMS handler, asks the kind's handler for cached servers, has the handler
// rebuild from the default directory on a miss, lets it pick one and hands
// back that server's factory IOR, name or completed spec.
//
// Handlers: the map starts with "aps" (the CMS handler), "pjs" (a
// PJSServerHandler) and "" (the default handler). A kind asked for without a
// handler of its own is stored with the default handler. Registering "aps"
// again replaces the map entry only: central servers are always resolved by
// the controller's own CMS handler.
//
// Locks, in the order session pool -> session -> service manager -> map lock:
//   - the service manager's reader/writer lock guards every handler cache.
//     Lookups run under the read lock; a miss gives it back, takes the write
//     lock and looks again before it builds; the write lock then stays to the
//     end of the operation and is given back with one release. Builds talk to
//     the CMS under the write lock, each remote call bounded by a time-out.
//     A caller may hold the write lock when it calls in; a caller holding the
//     read lock must not call an operation that may escalate (the escalation
//     throws ZEPFrameworkException code 17 and builds nothing). Criteria that
//     the kind's handler refuses (they do not parse) find nothing, and that
//     miss is answered from the cache under the read lock, with no rebuild.
//   - the map lock guards the handler map only; no handler runs under it.
// Each locking operation holds a counted reference on the owner while it
// holds the lock; both are given back on every exit. Failures are
// ZEPFrameworkException (codes 2, 5, 9, 13, 18, 19); those of the handlers and
// directories pass through.
//
//   ServerController::Ptr controller(new ServerController(manager));
//   controller->setDirectory(directory);
//   ServerSpec::Ptr spec(new ServerSpec(u"", ServerKinds::PJS, u"cms1:6401"));
//   SWCharString ior = controller->getYORVFactoryIOR(spec, userUri);

#include <mutex>

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <dunlib/sync.h>
#include <pingernames.h>
#include <zepframework/abstractserverhandler.h>
#include <zepframework/cmsserverhandler.h>
#include <zepframework/idirectory.h>
#include <zepframework/iserverhandler.h>
#include <zepframework/serverspec.h>

namespace Zeplibhelper400 {

class ServiceMgr;

class ServerController : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<ServerController>;
  using String = Dunlib400::SWCharString;
  using SpecPtr = ServerSpec::Ptr;
  using BagSet = QBSet::BagSet;
  using HandlerMap = Dunlib400::SIMap<String, IServerHandler::Ptr>;

  // owner is not counted: the service manager owns the controller.
  explicit ServerController(ServiceMgr* owner);
  ServerController(const ServerController&) = delete;
  ServerController& operator=(const ServerController&) = delete;

  // Map lock.
  void registerHandler(const String& serverKind, const IServerHandler::Ptr& handler);
  IServerHandler::Ptr getHandler(const String& serverKind);
  void setDirectory(const IDirectory::Ptr& directory);
  // Write lock: the CMS handler reads it in its builds.
  void setBootstrapDirectory(const IDirectory::Ptr& directory);
  // The caller holds the write lock.
  void buildBootstrapCMSInfo(const String& clusterName);
  void buildCMSServerInfo(const SpecPtr& spec, const String& userUri);
  // Every record of the CMS handler's cache (read lock).
  void getCMSServers(BagSet& result);

  // The factory IOR of a matching server (empty when its handler has none);
  // spec is completed in place. Read lock, escalated on a miss.
  String getYORVFactoryIOR(SpecPtr& spec, const String& userUri);
  // The name of a valid server for spec; spec is not changed.
  String validateServer(const SpecPtr& spec, const String& userUri);
  bool hasValidServer(const SpecPtr& spec);
  // Whether a record of the spec's server is INVALID_FAILED (read lock).
  bool hasFailedServer(const SpecPtr& spec);
  // Moves spec to another valid server of its kind in its cluster; when the
  // handler picks none, spec's server stays as it was.
  void redirectServer(SpecPtr& spec, const String& userUri);
  // The SI_SERVER names of the cluster's central servers; true when any.
  bool getClusterMembers(const SpecPtr& spec, bool validOnly, Dunlib400::SIArray<String>& names);
  // Whether name (any of its aliases) is a cached central server of spec's
  // cluster; false when the spec has no cluster (read lock).
  bool isClusterCMS(const SpecPtr& spec, const String& name);
  void invalidateServer(const SpecPtr& spec);
  void clearServerInfo(const SpecPtr& spec);
  void addCMSServers(const BagSet& records);
  // The oneway keep-alive of sessionIds to the CMS's pinger, sent after the
  // read lock is given back, with a call time-out; failures are traced only.
  void ping(const String& cmsName, const SeqSessionIds& sessionIds);
  // Every handler's manageCache under the write lock; a throwing handler is
  // reported and the rest go on.
  void manageCache();
  // Every handler's pingServers without the manager's lock; the first
  // exception ends the round and reaches the caller.
  void pingServers();

 protected:
  ~ServerController() override;

 private:
  Dunlib400::SIArray<IServerHandler::Ptr> handlers();
  IDirectory::Ptr directory();

  HandlerMap m_handlers;
  CMSServerHandler::Ptr m_cmsHandler;
  AbstractServerHandler::Ptr m_defaultHandler;
  ServiceMgr* m_owner;
  IDirectory::Ptr m_directory;
  Dunlib400::CS_Wrapper m_mapLock;
  std::mutex m_directoryLock;  // guards m_directory; taken after every other lock, around nothing else
};

}  // namespace Zeplibhelper400

#endif
