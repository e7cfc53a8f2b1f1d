// CMSServerHandler: the bootstrap, filing a directory's central servers under their aliases, and their pingers.

#include "zepframework/cmsserverhandler.h"

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <dunlib/sockshelpers.h>
#include <dunlib/stime.h>
#include <dunlib/szepstring.h>
#include <zepframework/serverkinds.h>
#include <zeplibhelper/apsclustermembersregistry.h>
#include <zeplibhelper/servicenames.h>

#include "frameworkassert.h"
#include "outofmemory.h"
#include "remoteserverobjects.h"
#include "../records/serverbagproperties.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;
using detail::TextOf;
using Dunlib400::CSISocket;
using Dunlib400::SIArray;
using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "CMSServerHandler";

// The members of a cluster ("@name") from the user's registry view, each
// non-empty piece between ";"; a CMS name, or a cluster without members, is its own list.
SIArray<SWCharString> BootstrapMembers(const SWCharString& name) {
  SIArray<SWCharString> members;
  if (name.startsWith(u"@")) {
    const SWCharString list = UserAPSClusterMembersRegistry().ReadValue(name);
    std::u16string_view rest = list.view();
    while (!rest.empty()) {
      // For "a;;b" the pieces end at 1, 0 and 1: "a" is added, the empty piece is skipped and "b"
      // is added. Both std::min calls handle the last piece, where find gives npos and no
      // separator is left to remove.
      const size_t end = std::min(rest.find(u';'), rest.size());
      if (end > 0) members.push_back(Dunlib400::SocksHelpers::UnquoteForRegistry(SWCharString(rest.substr(0, end))));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  if (members.empty()) members.push_back(name);
  return members;
}

}  // namespace

void CMSServerHandler::buildServerInfo(const SpecPtr& spec, const String& /*userUri*/, IDirectory::Ptr& directory) {
  buildInfoForCMS(spec->getCMS(), directory);
}

void CMSServerHandler::buildClusterInfo(const SpecPtr& spec, const String& /*userUri*/, IDirectory::Ptr& directory) {
  buildInfoForCMS(spec->getCMS(), directory);
}

// Files a temporary entry for the CMS under BOOTSTRAP_CLUSTER, queries the directory with a spec
// of that same cluster, then files the rows it returned. Without a directory or a bootstrap
// directory nothing is done.
void CMSServerHandler::buildInfoForCMS(const String& cmsName, IDirectory::Ptr& directory) {
  if (!directory || !m_bootstrapDirectory) return;
  buildBootstrapCMSInfo(cmsName);
  SpecPtr spec = CallOrThrowOutOfMemory(
      [&] { return SpecPtr(new ServerSpec(u"", ServerKinds::CMS, cmsName, BOOTSTRAP_CLUSTER)); });
  IDirectory::Rows rows;
  try {
    directory->find(spec, TEMP_URI, m_queryIds, 0, rows);
  } catch (...) {
    // The temporary entry has to go on the failing path as well, or later lookups of this name
    // would still find it.
    removeBootstrapCMS(cmsName);
    throw;
  }
  // Removed before the rows are filed, so the bootstrap entry does not stay beside the real ones.
  removeBootstrapCMS(cmsName);
  buildCMSInfo(rows);
}

// Asks the bootstrap directory for one member after another until a call returns without an
// exception, then files the answer under the name the caller gave. The previous bootstrap entry is
// replaced only once a usable answer is there.
void CMSServerHandler::buildBootstrapCMSInfo(const String& name) {
  if (!m_bootstrapDirectory) return;
  SpecPtr spec = CallOrThrowOutOfMemory([&] { return SpecPtr(new ServerSpec(u"", ServerKinds::CMS, name)); });
  const SIArray<SWCharString> members = BootstrapMembers(name);
  IDirectory::Rows found;
  for (size_t i = 0; i < members.size(); ++i) {
    spec->setCMS(members[i]);
    found.clear();
    try {
      m_bootstrapDirectory->find(spec, u"", u"", 0, found);
      STRACE(1, u"Find a CMS for the cluster, cms: %1", members[i]);
      break;
    } catch (...) {
      // With three members, failures of the first two are swallowed and that of the third reaches
      // the caller.
      if (i + 1 == members.size()) throw;
    }
  }
  if (found.size() != 1)
    ZEP_FRAMEWORK_ASSERT(kSource, u"found.GetSize() == 1", u"buildBootstrapCMSInfo(): should find one");
  // An empty answer or a null first row leaves the cache as it was; of several rows the first is
  // used.
  if (found.empty() || !found.front()) return;
  removeBootstrapCMS(name);
  const BagPtr& server = found.front();
  // Alias and server are the asked name, such as "@name", not the member that answered:
  // removeBootstrapCMS searches by this alias and cluster.
  server->SetProperty(detail::kPropApsName, name);
  server->SetProperty(detail::kPropServer, name);
  server->SetProperty(detail::kPropClusterName, SWCharString(BOOTSTRAP_CLUSTER));
  server->SetProperty(detail::kPropServerIsAlive, 1);
  server->SetProperty(detail::kPropServerValid, VALID);
  addServer(server);
}

// Gives each usable row a name with a port, a validity and, if it is alive, a pinger; then files
// one copy per alias, so that lookups by host name or address find it. Rows that are null, have no
// name or cannot be split are skipped.
void CMSServerHandler::buildCMSInfo(IDirectory::Rows& rows) {
  const int32_t now = Dunlib400::STime::GetCurrentTime().GetTotalMilliseconds();
  Dunlib400::SISet<String> pinged;
  for (const BagPtr& row : rows) {
    if (!row) continue;
    String name = TextOf(*row, detail::kPropServerName);
    SWCharString host;
    int32_t port = -1;
    if (name.isEmpty() || !CSISocket::splitNamePort(name, host, port)) continue;
    if (port < 0) {
      port = ServerSpec::DEFAULT_PORT;
      // Lookups by address append a port, so the filed name and its aliases must carry one too.
      name = CSISocket::appendPort(host, port);
    }
    row->SetProperty(detail::kPropServerTimestamp, now);
    if (detail::IsReportedAlive(*row)) {
      row->SetProperty(detail::kPropServerValid, VALID);
    } else {
      // Rows can repeat a name. A dead row after one whose factory answered is dropped; a dead row
      // before it is filed, then replaced under the shared aliases through removeCMS.
      if (pinged.count(name) != 0) continue;  // an alive row of this name was filed in this pass
      row->SetProperty(detail::kPropServerValid, INVALID);
    }
    row->SetProperty(detail::kPropServer, name);
    // Must run before the copies are made from the row, so that they carry the pinger IOR or the
    // INVALID_FAILED mark.
    if (isValidCMS(*row) && setCMSPinger(*row, name)) CallOrThrowOutOfMemory([&] { pinged.insert(name); });

    // Starts with the name itself, so a host that never resolves is still filed under one alias.
    Dunlib400::SISet<String> aliases{name};
    for (;;) {
      SIArray<SWCharString> addresses;
      if (CSISocket::getipaddresses(host, addresses)) {
        for (const SWCharString& address : addresses) {
          STRACE(1, u"buildCMSInfo: cache ip for host %1 = %2", host, address);
          aliases.insert(CSISocket::appendPort(address, port));
          SWCharString canonical;
          // True when the host was given as an address; its canonical name is then added so that
          // lookups by name succeed as well.
          if (host == address && CSISocket::getcanonicalname(host, canonical)) {
            STRACE(1, u"buildCMSInfo: cache canonical name for host %1 = %2", host, canonical);
            aliases.insert(CSISocket::appendPort(canonical, port));
          }
        }
        break;
      }
      STRACE(1, u"buildCMSInfo(): host %1 not found, try short form name", host);
      const size_t dot = host.find(u'.');
      if (dot == SWCharString::npos) break;
      // "cms1.site.org" is retried as "cms1"; with no dot left the loop ends. Only the host used
      // for resolving is shortened, the name keeps its full form.
      host = host.left(dot);
    }
    for (const String& alias : aliases) {
      // A bag holds one alias, so each alias needs its own copy. Removing the old entry first
      // keeps a repeated build from piling up bags for one alias.
      BagPtr copy =
          CallOrThrowOutOfMemory([&] { return BagPtr(new CPropWireObject(row.get(), TypeHolder::URL_VERSION_0)); });
      copy->SetProperty(detail::kPropApsName, alias);
      removeCMS(copy);
      addServer(copy);
    }
  }
}

// True when the factory answered; a failure marks the CMS failed.
bool CMSServerHandler::setCMSPinger(CPropWireObject& server, const String& name) {
  const String ior = TextOf(server, detail::kPropServerIor);
  STRACE(1, u"buildCMSInfo(): ior = %1", ior);
  try {
    ImplServ_YORVFactory_var factory = detail::BoundedFactory(ior, callTimeout());
    const Dunlib400::SZEPString service{std::u16string_view(ZEP_Char_Services::PING_IPinger)};
    const Dunlib400::SZEPString uri{std::u16string_view(TEMP_URI)};
    CORBA::Object_var pinger = factory->newService(service.wchar(), uri.wchar());
    // A nil pinger is not a failure: the CMS stays valid, but no pinger IOR is set here.
    if (!CORBA::is_nil(pinger)) server.SetProperty(detail::kPropValue, detail::ObjectToString(pinger));
    return true;
  } catch (const ImplServ_YORVFactory::connection_failure& e) {
    STRACE(1, u"buildCMSInfo: cms= %1, ior = %2, exception: %3", name, ior, detail::ReasonOf(e));
  } catch (const CORBA::SystemException& e) {
    STRACE(1, u"buildCMSInfo(): cms= %1, ior = %2, system exception: %3", name, ior, detail::ReasonOf(e));
  }
  // Both caught failures end here, so a refusal marks the CMS failed too, unlike in
  // CallServerFactory, where a refusal leaves the server valid.
  server.SetProperty(detail::kPropServerValid, INVALID_FAILED);
  return false;
}

// All or nothing: if one server is unknown, the whole set is filed again with a fresh time stamp;
// if all are known, the cache is not touched. The bags themselves are filed, under the alias they
// already have.
void CMSServerHandler::addCMSServers(const BagSet& servers) {
  if (!hasUnknownCMS(servers)) return;
  const int32_t now = Dunlib400::STime::GetCurrentTime().GetTotalMilliseconds();
  for (const BagPtr& server : servers) {
    server->SetProperty(detail::kPropServerTimestamp, now);
    removeCMS(server);
    addServer(server);
  }
}

// Searches by alias alone, so an entry of another cluster with this alias goes as well. The result
// is true even when nothing was filed.
bool CMSServerHandler::removeCMS(const BagPtr& server) {
  QBQuery::Ptr query = CallOrThrowOutOfMemory([] { return QBQuery::Ptr(new QBQuery()); });
  query->addTerm(detail::kPropApsName, TextOf(*server, detail::kPropApsName));
  BagSet found;
  if (CallOrThrowOutOfMemory([&] { return m_servers->query(query, found); }))
    CallOrThrowOutOfMemory([&] { m_servers->removeAll(found); });
  return true;
}

void CMSServerHandler::removeBootstrapCMS(const String& name) {
  QBQuery::Ptr query = CallOrThrowOutOfMemory([] { return QBQuery::Ptr(new QBQuery()); });
  query->addTerm(detail::kPropApsName, name);
  // The cluster term protects a regular entry that is filed under the same alias.
  query->addTerm(detail::kPropClusterName, SWCharString(BOOTSTRAP_CLUSTER));
  BagSet found;
  if (CallOrThrowOutOfMemory([&] { return m_servers->query(query, found); }))
    CallOrThrowOutOfMemory([&] { m_servers->removeAll(found); });
}

}  // namespace Zeplibhelper400
