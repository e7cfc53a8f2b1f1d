// CMSServerHandler: construction and the lookups of central servers by their many names.

#include "zepframework/cmsserverhandler.h"

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <zepframework/serverkinds.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "frameworkassert.h"
#include "outofmemory.h"
#include "../records/serverbagproperties.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;
using detail::TextOf;
using Dunlib400::CSISocket;
using Dunlib400::SIArray;
using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "CMSServerHandler";

// The two arrays pair up by position: the alias property kPropApsName is compared with
// CMSComparator, while the cluster, server and name properties ignore case. Keep both lists in
// step when an index is added.
QBSet::Ptr NewCMSCache() {
  return CallOrThrowOutOfMemory([] {
    return QBSet::Ptr(new QBSet(
        SIArray<int32_t>{detail::kPropClusterName, detail::kPropApsName, detail::kPropServer, detail::kPropName},
        SIArray<QBComparator>{CaseInsensComparator, CMSComparator, CaseInsensComparator, CaseInsensComparator}));
  });
}

// A CMS's name as its bags' SI_SERVER holds it: with the port, 6400 when it has none.
SWCharString WithPort(const SWCharString& name) {
  SWCharString host;
  int32_t port = -1;
  // A name that cannot be split comes back as it is, as does one that already has a port; "cms1"
  // alone gains port 6400.
  if (!CSISocket::splitNamePort(name, host, port) || port >= 0) return name;
  return CSISocket::appendPort(host, ServerSpec::DEFAULT_PORT);
}

}  // namespace

CMSServerHandler::CMSServerHandler() {
  m_servers = NewCMSCache();
  m_queryIds = CMS_QUERY_IDS;
}

// INVALID and INVALID_FAILED both fail this test; a bag without the property is read as -1.
bool CMSServerHandler::isValidCMS(const CPropWireObject& server) {
  return detail::LongOf(server, detail::kPropServerValid, -1) == VALID;
}

// An unpreferred spec is looked up without its name and CMS, so the whole cluster is fetched first
// and the asked name is applied to the result afterwards. The return value is taken from the final
// set, since the filters may have emptied what queryCMS found.
bool CMSServerHandler::queryServer(const SpecPtr& spec, bool validOnly, BagSet& result) {
  const bool unpreferred = isUnpreferred(spec);
  SpecPtr lookup = spec;
  if (unpreferred) {
    // The fields are cleared on a copy: the caller's spec must keep its name, which is read again
    // below.
    lookup = copySpec(spec);
    lookup->setName(String());
    lookup->setCMS(String());
  }
  if (queryCMS(lookup, result) && validOnly) filterServers(result, VALID);
  const String asked = spec->getName();
  // The name gets its port first because buildCMSInfo files SI_SERVER with one. A result of a
  // single bag skips this filter, whatever name was asked.
  if (unpreferred && !asked.isEmpty() && result.size() > 1) filterServersByServerName(result, true, WithPort(asked));
  return !result.empty();
}

// Works in two steps, because a CMS has one bag per alias: the given name leads to some of its
// bags, and their SI_SERVER then leads to the bags of its other aliases. Marking just the first
// match would leave the CMS usable under another alias. The spec's name is taken before its CMS;
// with neither, nothing happens.
void CMSServerHandler::invalidateServer(const SpecPtr& spec) {
  const String name = spec->getName().isEmpty() ? spec->getCMS() : spec->getName();
  if (name.isEmpty()) return;
  SpecPtr lookup = CallOrThrowOutOfMemory([&] { return SpecPtr(new ServerSpec(name, ServerKinds::CMS, name)); });
  BagSet named;
  if (!queryCMS(lookup, named)) return;
  // Several bags found for one CMS give the same server name, so the set, which ignores case, has
  // each server handled once.
  Dunlib400::SISet<Dunlib400::SWCharStringCI> servers;
  for (const BagPtr& server : named) CallOrThrowOutOfMemory([&] { servers.insert(TextOf(*server, detail::kPropServer)); });
  for (const Dunlib400::SWCharStringCI& server : servers) {
    if (server.isEmpty()) continue;
    QBQuery::Ptr query = CallOrThrowOutOfMemory([] { return QBQuery::Ptr(new QBQuery()); });
    query->addTerm(detail::kPropServer, SWCharString(server));
    BagSet aliases;
    CallOrThrowOutOfMemory([&] { m_servers->query(query, aliases); });
    markFailed(aliases);
  }
  STRACE(1, u"invalidateServer(): central server %1 marked failed", name);
}

// With name and CMS cleared, queryCMS takes its last branch and the cluster alone limits the
// result; if that is empty too, the whole cache is returned.
bool CMSServerHandler::queryCluster(const SpecPtr& spec, bool validOnly, BagSet& result) {
  SpecPtr cluster = copySpec(spec);
  cluster->setName(String());
  cluster->setCMS(String());
  return queryServer(cluster, validOnly, result);
}

// The name takes precedence over the CMS. The cluster term, once added, stays in the query through
// the later attempts of lookupCMS, so an alias filed for another cluster does not match.
bool CMSServerHandler::queryCMS(const SpecPtr& spec, BagSet& result) {
  QBQuery::Ptr query = CallOrThrowOutOfMemory([] { return QBQuery::Ptr(new QBQuery()); });
  if (!spec->getCluster().isEmpty()) query->addTerm(detail::kPropClusterName, spec->getCluster());
  if (!spec->getName().isEmpty())
    lookupCMS(query, spec->getName(), result);
  else if (!spec->getCMS().isEmpty())
    lookupCMS(query, spec->getCMS(), result);
  else
    CallOrThrowOutOfMemory([&] { m_servers->query(query, result); });
  STRACE(1, u"queryServer(): results=%1", static_cast<int64_t>(result.size()));
  return !result.empty();
}

// Tries the cheap cache lookups first: the text as server name, as name, then as alias. Host names
// are resolved after these three fail. A term that found nothing is removed before the next
// property is tried, as otherwise both would have to match.
bool CMSServerHandler::lookupCMS(QBQuery::Ptr& query, const String& name, BagSet& result) {
  const auto find = [&] { return CallOrThrowOutOfMemory([&] { return m_servers->query(query, result); }); };
  query->addTerm(detail::kPropServer, name);
  if (find()) return true;
  query->removeTerm(detail::kPropServer);
  query->addTerm(detail::kPropName, name);
  if (find()) return true;
  query->removeTerm(detail::kPropName);
  query->addTerm(detail::kPropApsName, name);
  if (find()) return true;
  SWCharString host;
  int32_t port = -1;
  const int32_t split = CSISocket::splitNamePortDetailed(name, host, port);
  // A malformed port raises an exception, while another failed split just means "not found". Names
  // that are filed literally have returned before this point.
  if (split == CSISocket::SPLIT_BAD_PORT)
    throw ZEPFrameworkException(ZEPFrameworkException::INVALID_CMS_PORT, u"Invalid cms port number", 61308,
                                name.c_str());
  if (split != CSISocket::SPLIT_OK) return false;
  if (port < 0) port = ServerSpec::DEFAULT_PORT;
  // A host that does not resolve is retried once by its short form: "cms1.site.org" becomes
  // "cms1", which has no dot left, so the loop ends after two attempts at most. Once a host
  // resolves, the outcome of its addresses is final.
  for (;;) {
    SIArray<SWCharString> addresses;
    if (CSISocket::getipaddresses(host, addresses)) return lookupByAddresses(query, addresses, port, result);
    const size_t dot = host.find(u'.');
    if (dot == SWCharString::npos) return false;
    host = host.left(dot);
  }
}

// The first address with a filed alias wins. The port is part of the alias, so the caller must
// pass a resolved port, not -1.
bool CMSServerHandler::lookupByAddresses(QBQuery::Ptr& query, const SIArray<SWCharString>& addresses, int32_t port,
                                         BagSet& result) {
  for (const SWCharString& address : addresses) {
    query->addTerm(detail::kPropApsName, CSISocket::appendPort(address, port));
    if (CallOrThrowOutOfMemory([&] { return m_servers->query(query, result); })) return true;
    SWCharString local;
    // A local CMS may be filed under the machine's network address while the caller asked through
    // loopback, so the machine's first address is tried as well.
    if ((CSISocket::isLoopbackIPv4(address) || CSISocket::isLoopbackIPv6(address)) &&
        CSISocket::getnthipstring(0, local)) {
      query->addTerm(detail::kPropApsName, CSISocket::appendPort(local, port));
      if (CallOrThrowOutOfMemory([&] { return m_servers->query(query, result); })) return true;
    }
  }
  return false;
}

// The kind must be set before the name: an empty kind becomes CMS and so also gets its name filled
// in. A spec of another kind keeps the name it came with.
void CMSServerHandler::fillServerSpec(const BagPtr& server, SpecPtr& spec) {
  spec->setCMS(TextOf(*server, detail::kPropServer));
  spec->setCluster(TextOf(*server, detail::kPropClusterName));
  if (spec->getKind().isEmpty()) spec->setKind(ServerKinds::CMS);
  if (spec->getKind().equalsNoCase(ServerKinds::CMS)) spec->setName(TextOf(*server, detail::kPropServer));
}

bool CMSServerHandler::serversSpec(const SpecPtr& spec, const String& /*userUri*/, const IDirectory::Ptr& /*directory*/,
                                   SpecArray& result) {
  BagSet found;
  // Validity is not asked for, so members marked failed are listed too.
  if (!queryCluster(spec, false, found)) return false;
  // A CMS is filed once per alias: one spec per server name.
  Dunlib400::SISet<Dunlib400::SWCharStringCI> named;
  for (const BagPtr& server : found) {
    if (!CallOrThrowOutOfMemory([&] { return named.insert(TextOf(*server, detail::kPropServer)).second; })) continue;
    // The kind is left empty on purpose of the next call: fillServerSpec then sets both kind and
    // name.
    SpecPtr member = CallOrThrowOutOfMemory([] { return SpecPtr(new ServerSpec(u"", u"", u"")); });
    fillServerSpec(server, member);
    CallOrThrowOutOfMemory([&] { result.push_back(member); });
  }
  return true;
}

// Stops at the first server whose alias is not found in its cluster. A CMS that is filed but
// failed counts as known, and an empty set gives false.
bool CMSServerHandler::hasUnknownCMS(const BagSet& servers) {
  for (const BagPtr& server : servers) {
    const String cms = TextOf(*server, detail::kPropApsName);
    SpecPtr spec = CallOrThrowOutOfMemory(
        [&] { return SpecPtr(new ServerSpec(cms, ServerKinds::CMS, cms, TextOf(*server, detail::kPropClusterName))); });
    BagSet found;
    if (!queryServer(spec, false, found)) return true;
  }
  return false;
}

// Returns the first bag in set order, valid or not, and a null pointer when the name is not found.
CMSServerHandler::BagPtr CMSServerHandler::getCMSServer(const String& name) {
  SpecPtr spec = CallOrThrowOutOfMemory([&] { return SpecPtr(new ServerSpec(name, ServerKinds::CMS, name)); });
  BagSet found;
  return queryServer(spec, false, found) ? *found.begin() : BagPtr();
}

AbstractServerHandler::String CMSServerHandler::getPingIOR(const String& cmsName) {
  const BagPtr server = getCMSServer(cmsName);
  // The pinger IOR is put into kPropValue by setCMSPinger. A CMS whose factory failed or gave no
  // pinger may have none, and the caller then gets an empty string.
  const bool bFound = server && server->isStringProp(detail::kPropValue);
  if (!bFound) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"(bFound==true)", u"CMSServerHandler() - cannot find ping ior for cms: %1", cmsName);
    return String();
  }
  return TextOf(*server, detail::kPropValue);
}

}  // namespace Zeplibhelper400
