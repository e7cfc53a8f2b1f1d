#ifndef ZEPFRAMEWORK_CMSSERVERHANDLER_H
#define ZEPFRAMEWORK_CMSSERVERHANDLER_H

// CMSServerHandler: the handler of the central servers (kind "aps"). A CMS
// is filed once per alias in SI_APS_NAME: its host:port name, each of its
// addresses with the port, and its canonical name when it was named by an
// address. A name is looked up as server name, object name, alias, then by
// the addresses it resolves to (a loopback address also as this machine's
// first address), then by its host's short name.
//
// A build for a CMS or "@cluster" starts with a bootstrap: the cluster's
// members (the user's registry view, CMSClusterMembers) are asked in turn
// through the bootstrap directory, and the first that answers is filed under
// the marker cluster BOOTSTRAP_CLUSTER; through it the directory lists the
// cluster's central servers, which replace it. Each valid CMS gets a pinger
// from its factory (SI_VALUE), fetched with the handlers' call time-out.
//
// invalidateServer marks every bag of the CMS a spec names (by its name or
// CMS, through any alias; records carry no kind) INVALID_FAILED, so that a
// CMS that failed a call, a logon or a liveness check is skipped until a
// build finds it answering. An unpreferred spec drops the named CMS by its
// name with the port (6400 when the name has none).
//
// A CMS name with a port that is not a number raises ZEPFrameworkException
// code 3 "Invalid cms port number" (61308).

#include <zepframework/abstractserverhandler.h>

namespace Zeplibhelper400 {

class CMSServerHandler : public AbstractServerHandler {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<CMSServerHandler>;

  static constexpr const char16_t* BOOTSTRAP_CLUSTER = u"@____BOOTSTRAPCLUSTER";
  static constexpr const char16_t* CMS_QUERY_IDS = u"SI_SERVER_NAME, SI_SERVER_IS_ALIVE, SI_SERVER_IOR";

  CMSServerHandler();

  bool queryServer(const SpecPtr& spec, bool validOnly, BagSet& result) override;
  bool queryCluster(const SpecPtr& spec, bool validOnly, BagSet& result) override;
  void buildServerInfo(const SpecPtr& spec, const String& userUri, IDirectory::Ptr& directory) override;
  void buildClusterInfo(const SpecPtr& spec, const String& userUri, IDirectory::Ptr& directory) override;
  void clearServerInfo(const SpecPtr& spec) override {}
  void invalidateServer(const SpecPtr& spec) override;
  bool serversSpec(const SpecPtr& spec, const String& userUri, const IDirectory::Ptr& directory,
                   SpecArray& result) override;
  void fillServerSpec(const BagPtr& server, SpecPtr& spec) override;

  void setBootstrapDirectory(const IDirectory::Ptr& directory) { m_bootstrapDirectory = directory; }
  // Files the first member of the cluster (or the CMS) that the bootstrap directory answers for.
  void buildBootstrapCMSInfo(const String& name);
  bool hasUnknownCMS(const BagSet& servers);
  void addCMSServers(const BagSet& servers);
  // The IOR of the CMS's pinger; empty (reported) when the CMS is not cached.
  String getPingIOR(const String& cmsName);

 protected:
  ~CMSServerHandler() override = default;

 private:
  bool queryCMS(const SpecPtr& spec, BagSet& result);
  bool lookupCMS(QBQuery::Ptr& query, const String& name, BagSet& result);
  bool lookupByAddresses(QBQuery::Ptr& query, const Dunlib400::SIArray<String>& addresses, int32_t port,
                         BagSet& result);
  void buildInfoForCMS(const String& cmsName, IDirectory::Ptr& directory);
  void buildCMSInfo(IDirectory::Rows& rows);
  bool setCMSPinger(CPropWireObject& server, const String& name);
  BagPtr getCMSServer(const String& name);
  bool removeCMS(const BagPtr& server);
  void removeBootstrapCMS(const String& name);
  static bool isValidCMS(const CPropWireObject& server);

  IDirectory::Ptr m_bootstrapDirectory;
};

}  // namespace Zeplibhelper400

#endif
