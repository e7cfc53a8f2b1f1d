#ifndef ZEPFRAMEWORK_ABSTRACTSERVERHANDLER_H
#define ZEPFRAMEWORK_ABSTRACTSERVERHANDLER_H

// AbstractServerHandler: the server handler of an ordinary kind, and the base
// of the special ones. Its cache (a QBSet of server bags) is filled from a
// directory's rows, each extended with the server name (SI_SERVER), the CMS
// (SI_APS_NAME) and cluster (SI_CLUSTER_NAME) it was found through, a
// validity (SI_SERVER_VALID: VALID, INVALID or INVALID_FAILED) and the tick
// it was filed at (SI_SERVER_TIMESTAMP). Lookups query the cache with the
// spec's name, kind, group, CMS, cluster and criteria; selection walks the
// candidates round robin per key.
//
// Copies share the cache. The cache takes no lock: callers hold the service
// manager's lock (iserverhandler.h). Only the round-robin state is guarded
// here, by m_cs, since lookups run under the read lock on many threads.
//
//   CSmartRefCountPtr<AbstractServerHandler> handler(new AbstractServerHandler());
//   handler->buildServerInfo(spec, uri, directory);
//   AbstractServerHandler::BagSet found;
//   if (handler->queryServer(spec, true, found)) server = handler->selectServer(found);
//
// The aliveness check of a server that failed before is a probe: bounded by
// the service manager's probe time-out P and made outside the manager's lock
// where the caller may give it back. A build probes such rows last: a
// restarted one (another IOR) always, first; one at its failed address only
// while none of the build's rows is valid (else it stays failed). A server that failed a call or a probe in
// the calling thread's re-validation is not probed again in it. Other
// remote calls carry the handlers' time-out of 20000 ms. Failed allocations throw
// ZEPFrameworkException code 13; misuse is an assertion report and the
// operation's fallback.

#include <cstdint>
#include <random>

#include <omniORB4/CORBA.h>

#include <dunlib/containers.h>
#include <dunlib/sync.h>
#include <zepframework/comparators.h>
#include <zepframework/iserverhandler.h>
#include <zepframework/qbquery.h>

namespace Zeplibhelper400 {

class AbstractServerHandler : public IServerHandler {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<AbstractServerHandler>;
  using Terms = Dunlib400::SIMap<int32_t, String>;

  static constexpr int32_t VALID = 0;
  static constexpr int32_t INVALID = 1;
  static constexpr int32_t INVALID_FAILED = 2;
  static constexpr int32_t SERVER_NAME = 80;        // SI_SERVER
  static constexpr int32_t APS_NAME = 183;          // SI_APS_NAME
  static constexpr int32_t SERVER_VALID = 697;      // SI_SERVER_VALID
  static constexpr int32_t SERVER_TIMESTAMP = 698;  // SI_SERVER_TIMESTAMP
  static constexpr int32_t SI_TIMESTAMP = 242;
  static constexpr const char16_t* DEFAULT_QUERY_IDS =
      u"SI_SERVER_NAME, SI_SERVER_KIND, SI_SERVER_IS_ALIVE, SI_SERVER_IOR, SI_TIMESTAMP, SI_DISABLED";
  // The user URI of every directory query: the server-to-server discovery session.
  static constexpr const char16_t* TEMP_URI = u"yorv:iiop://;S2SDSCVRY=true";
  // Time-out of every call the handlers make on a server's objects.
  static constexpr uint32_t REMOTE_TIMEOUT_IN_MILLISECONDS = 20000;
  // Half the session pool's cache-management interval: older valid entries become invalid.
  static constexpr uint32_t CACHE_AGE_IN_MILLISECONDS = 60000;

  // Indexes SI_CLUSTER_NAME, SI_APS_NAME (CMSComparator), SI_SERVER, SI_NAME,
  // SI_SERVER_KIND, SI_GROUP_ID.
  AbstractServerHandler();
  // The n-th index with the n-th comparator (lengths must agree: reported).
  AbstractServerHandler(const Dunlib400::SIArray<int32_t>& indexes,
                        const Dunlib400::SIArray<QBComparator>& comparators);
  // The copy shares the cache and starts with the round-robin state as it was.
  AbstractServerHandler(const AbstractServerHandler& other);
  AbstractServerHandler& operator=(const AbstractServerHandler& other);

  bool addIndexProperty(int32_t id, QBComparator comparator = defaultComparator);
  bool addIndexProperty(const String& name, QBComparator comparator = defaultComparator);
  // Asks the directory for one more property. Names are letters, digits, "_"
  // and "."; any other is refused (reported, false).
  bool addQueryProperty(const String& name);
  bool addQueryProperty(int32_t id);
  String getQueryIds() const { return m_queryIds; }
  void addServer(const BagPtr& server);
  QBSet::Ptr getServers() const { return m_servers; }
  void setServers(const QBSet::Ptr& servers) { m_servers = servers; }

  bool query(const Terms& terms, BagSet& result);
  // Keeps the bags whose SI_SERVER_VALID is state.
  static void filterServers(BagSet& servers, int32_t state);
  // Drops the bags named name (and those without a name), unless keepAll and
  // that would drop them all.
  static void filterServersByServerName(BagSet& servers, bool keepAll, const String& name);
  BagPtr selectServerEx(const BagSet& servers, const String& key);
  // VALID, or INVALID_FAILED when the cache marks the server failed and its
  // factory does not answer that it exists.
  int32_t checkServerAliveness(const BagPtr& server);
  // Replaces object by a reference to it whose calls time out after
  // milliseconds (0 or nil: unchanged).
  void setTimeoutPolicy(unsigned int milliseconds, CORBA::Object_var& object);

  void manageCache() override;
  bool queryServer(const SpecPtr& spec, bool validOnly, BagSet& result) override;
  bool queryCluster(const SpecPtr& spec, bool validOnly, BagSet& result) override;
  void buildServerInfo(const SpecPtr& spec, const String& userUri, IDirectory::Ptr& directory) override;
  void buildClusterInfo(const SpecPtr& spec, const String& userUri, IDirectory::Ptr& directory) override;
  void clearServerInfo(const SpecPtr& spec) override;
  bool serversSpec(const SpecPtr& spec, const String& userUri, const IDirectory::Ptr& directory,
                   SpecArray& result) override;
  BagPtr selectServer(const BagSet& servers) override;
  void fillServerSpec(const BagPtr& server, SpecPtr& spec) override;
  void pingServers() override {}
  bool getServerIOR(const BagPtr& server, const SpecPtr& spec, String& ior) override;
  void invalidateServer(const SpecPtr& spec) override;
  // Adds the spec's criteria to query; the parse is kept on the spec.
  virtual bool processCriteria(const SpecPtr& spec, QBQuery::Ptr& query);
  // False when processCriteria refuses the spec's criteria (they do not
  // parse): every lookup of the spec then finds nothing, whatever the cache
  // holds, so rebuilding the cache cannot help.
  bool criteriaApply(const SpecPtr& spec);

 protected:
  ~AbstractServerHandler() override = default;

  // The spec's bags found by name, kind, CMS, cluster and criteria.
  bool getServerPropertyBag(const SpecPtr& spec, BagSet& result);
  static SpecPtr copySpec(const SpecPtr& spec);
  static SpecPtr getClusterSpec(const SpecPtr& spec);
  static bool isUnpreferred(const SpecPtr& spec);
  // The time-out of every call on a server's objects (tests shorten it).
  virtual uint32_t callTimeout() const { return REMOTE_TIMEOUT_IN_MILLISECONDS; }
  // Marks the bags INVALID_FAILED, stamped with the time they failed.
  static void markFailed(const BagSet& servers);
  // The cluster, CMS and server name the handler files every row with.
  static void stampRow(CPropWireObject& row, const SpecPtr& spec, int32_t now);

  String m_queryIds;
  QBSet::Ptr m_servers;
  Dunlib400::SIMap<String, int> m_lastSelected;
  mutable Dunlib400::CS_Wrapper m_cs;  // guards m_lastSelected and m_random

 private:
  static constexpr int32_t PROBE_NEEDED = -1;

  QBQuery::Ptr buildServerQuery(const SpecPtr& spec);
  void seed();
  // VALID without a failed bag of the server; INVALID_FAILED without an IOR
  // or when the server failed in this re-validation; else PROBE_NEEDED, and
  // newAddress tells whether the row's IOR is none of the failed bags'.
  int32_t knownAliveness(const BagPtr& server, bool& newAddress);
  // VALID when the factory answers that it exists within P.
  int32_t probeServer(const BagPtr& server);

  std::minstd_rand m_random;  // the random start of a new key; under m_cs
};

}  // namespace Zeplibhelper400

#endif
