#ifndef ZEPFRAMEWORK_ABSTRACTNEWSERVERHANDLER_H
#define ZEPFRAMEWORK_ABSTRACTNEWSERVERHANDLER_H

// AbstractNewServerHandler: a server handler that knows the services of its
// servers. Filing a valid server asks its factory (getServices) for the
// names it hosts and keeps one service bag (SI_CLUSTER_NAME, SI_SERVER,
// SI_SERVICE) per name in a second cache; a lookup whose spec names a
// service answers only servers hosting it, each a copy carrying SI_SERVICE,
// and the round robin runs per "kind:service". With pingerNeeded, filing
// also fetches a pinger ("Pinger") from the factory into SERVER_PINGER.
//
// A server is VALID when SI_DISABLED is present and false, else INVALID;
// a system exception from its factory makes it INVALID_FAILED, a
// connection_failure leaves it as it was. Factory calls carry
// INITIAL_TIMEOUT_IN_MILLISECONDS and run under the caller's write lock.
//
// Copies share both caches. s_serviceNames (service CUID to name) is filled
// once per process from a ServerServiceDirectory, inside s_cs.

#include <cstdint>

#include <dunlib/containers.h>
#include <dunlib/sync.h>
#include <zepframework/abstractserverhandler.h>
#include <zepframework/iservicehandler.h>

namespace Zeplibhelper400 {

class AbstractNewServerHandler : public AbstractServerHandler {
 public:
  static constexpr int32_t SERVER_PINGER = 1924;  // SI_VALUE
  static constexpr uint32_t INITIAL_TIMEOUT_IN_MILLISECONDS = 20000;
  static constexpr const char16_t* DEFAULT_NEW_SERVER_QUERY_IDS =
      u"SI_SERVER_NAME, SI_SERVER_KIND, SI_SERVER_IOR, SI_TIMESTAMP, SI_DISABLED";

  static Dunlib400::SIMap<String, String> s_serviceNames;
  static Dunlib400::CS_Wrapper s_cs;

  AbstractNewServerHandler();
  AbstractNewServerHandler(const Dunlib400::SIArray<int32_t>& indexes,
                           const Dunlib400::SIArray<QBComparator>& comparators);
  AbstractNewServerHandler(const Dunlib400::SIArray<int32_t>& indexes,
                           const Dunlib400::SIArray<QBComparator>& comparators,
                           const Dunlib400::SIArray<int32_t>& serviceIndexes,
                           const Dunlib400::SIArray<QBComparator>& serviceComparators);
  AbstractNewServerHandler(const AbstractNewServerHandler& other) = default;
  AbstractNewServerHandler& operator=(const AbstractNewServerHandler& other) = default;

  void pingerNeeded(bool needed) { m_pingerNeeded = needed; }
  bool isPingerNeeded() const { return m_pingerNeeded; }
  QBSet::Ptr getServices() const { return m_serviceCache; }

  bool queryServer(const SpecPtr& spec, bool validOnly, BagSet& result) override;
  void buildServerInfo(const SpecPtr& spec, const String& userUri, IDirectory::Ptr& directory) override;
  void clearServerInfo(const SpecPtr& spec) override;
  BagPtr selectServer(const BagSet& servers) override;

  virtual void addServices(BagPtr& server, const String& cluster, const String& serverName);
  virtual void setServerValidity(BagPtr& server);
  virtual bool isServiceAvailable(BagPtr& server, const String& serviceName);

 protected:
  ~AbstractNewServerHandler() override = default;

  void addServiceHandler(const String& serviceName, const IServiceHandler::Ptr& handler);
  // The name of the central server's service with that CUID; empty when unknown.
  String getServiceNames(const String& cuid, const SpecPtr& spec);
  static bool isValidServer(const CPropWireObject& server);
  // The service bags of (cluster, server[, service]).
  bool queryServices(const String& cluster, const String& serverName, const String& service, BagSet& result);

  bool m_pingerNeeded = false;
  Dunlib400::SIMap<String, IServiceHandler::Ptr> m_serviceHandlers;
  QBSet::Ptr m_serviceCache;

 private:
  void setPinger(BagPtr& server);
};

}  // namespace Zeplibhelper400

#endif
