// AbstractServerHandler: construction, configuration and the lookups.

#include "zepframework/abstractserverhandler.h"

#include <zepframework/queryengine.h>
#include <zepframework/queryparser.h>

#include "frameworkassert.h"
#include "outofmemory.h"
#include "../records/serverbagproperties.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;
using Dunlib400::SIArray;
using Dunlib400::SWCharString;

namespace {

// Keeps server bags in one indexed set, m_servers, and finds them by turning a ServerSpec into
// query terms. queryServer builds the terms, lets processCriteria add the spec's criteria, runs
// the query and then filters the result by validity and by the server to avoid.
// getServerPropertyBag is the plainer lookup, without those filters. Once a server is chosen,
// fillServerSpec writes its identity back to the spec and getServerIOR reads its address. Copies
// of a handler share m_servers but keep their own m_lastSelected and m_random, which are guarded
// by m_cs.
constexpr const char* kSource = "AbstractServerHandler";

// The two arrays pair up by position: the second property, the CMS name, gets CMSComparator and
// the other five the default one. A property added to one array needs its comparator at the same
// place in the other.
QBSet::Ptr NewDefaultCache() {
  return CallOrThrowOutOfMemory([] {
    return QBSet::Ptr(new QBSet(SIArray<int32_t>{detail::kPropClusterName, detail::kPropApsName, detail::kPropServer,
                                                 detail::kPropName, detail::kPropServerKind, detail::kPropGroupId},
                                SIArray<QBComparator>{defaultComparator, CMSComparator, defaultComparator,
                                                      defaultComparator, defaultComparator, defaultComparator}));
  });
}

// Property names go into the directory's query text: letters, digits, "_" and "." only.
bool IsPlainPropertyName(const SWCharString& name) {
  // An empty name is refused as well. "SI_NAME" passes, while "SI_NAME, SI_CUID" stops at the
  // comma, so one call can add just one property.
  if (name.isEmpty()) return false;
  for (const char16_t c : name.view()) {
    const bool plain =
        (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

AbstractServerHandler::AbstractServerHandler() : m_queryIds(DEFAULT_QUERY_IDS), m_servers(NewDefaultCache()) { seed(); }

AbstractServerHandler::AbstractServerHandler(const SIArray<int32_t>& indexes, const SIArray<QBComparator>& comparators)
    : m_queryIds(DEFAULT_QUERY_IDS) {
  if (indexes.size() != comparators.size())
    ZEP_FRAMEWORK_ASSERT(kSource, u"indexes.GetSize() == comparators.GetSize()", u"Length should be equal");
  m_servers = CallOrThrowOutOfMemory([&] { return QBSet::Ptr(new QBSet(indexes, comparators)); });
  seed();
}

// The copy points to the same m_servers, so a server filed or invalidated through one handler is
// seen by the other. The remembered picks are copied under the other's lock and then go separate
// ways, and the new handler draws its own seed.
AbstractServerHandler::AbstractServerHandler(const AbstractServerHandler& other)
    : IServerHandler(), m_queryIds(other.m_queryIds), m_servers(other.m_servers) {
  {
    std::lock_guard<Dunlib400::CS_Wrapper> guard(other.m_cs);
    m_lastSelected = other.m_lastSelected;
  }
  seed();
}

AbstractServerHandler& AbstractServerHandler::operator=(const AbstractServerHandler& other) {
  if (this == &other) return *this;
  // The picks go through a local so that the two locks are never held together; a = b and b = a on
  // two threads therefore can't deadlock. The random generator is left as it is.
  Dunlib400::SIMap<String, int> lastSelected;
  {
    std::lock_guard<Dunlib400::CS_Wrapper> guard(other.m_cs);
    lastSelected = other.m_lastSelected;
  }
  m_queryIds = other.m_queryIds;
  m_servers = other.m_servers;
  std::lock_guard<Dunlib400::CS_Wrapper> guard(m_cs);
  m_lastSelected = std::move(lastSelected);
  return *this;
}

// Every handler draws its own seed from the system's entropy source, so
// handlers made in one tick (or processes started together) spread their
// first picks over the servers.
void AbstractServerHandler::seed() {
  std::random_device entropy;
  std::seed_seq sequence{entropy(), entropy()};
  std::lock_guard<Dunlib400::CS_Wrapper> guard(m_cs);
  m_random.seed(sequence);
}

// The index goes into the shared set, so copies of this handler get it too.
bool AbstractServerHandler::addIndexProperty(int32_t id, QBComparator comparator) {
  m_servers->addIndex(id, comparator);
  return true;
}

bool AbstractServerHandler::addIndexProperty(const String& name, QBComparator comparator) {
  if (name.isEmpty()) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"addIndexProperty - the property name is empty");
    return false;
  }
  const int32_t id = CWireObject::LookupProperty(Dunlib400::SWCharStringCI(name));
  // An id of 0 is taken as an unknown name: nothing is added and the caller gets false without a
  // report.
  return id != 0 && addIndexProperty(id, comparator);
}

bool AbstractServerHandler::addQueryProperty(const String& name) {
  if (!IsPlainPropertyName(name)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"addQueryProperty - the property name is empty");
    return false;
  }
  // The leading separator counts on m_queryIds already holding a list: "SI_NAME" becomes "SI_NAME,
  // SI_CUID". Repeated names are not looked for and would appear twice.
  m_queryIds += u", ";
  m_queryIds += name.view();
  return true;
}

bool AbstractServerHandler::addQueryProperty(int32_t id) {
  Dunlib400::SWCharStringCI name;
  if (!CWireObject::LookupProperty(id, name)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to find the property name for property id: %1", id);
    return false;
  }
  // Goes through the overload by name so that a looked-up name passes the same character check.
  return addQueryProperty(SWCharString(name));
}

// Adds without looking for an older bag of the same server; the build methods call clearServerInfo
// first to avoid keeping both.
void AbstractServerHandler::addServer(const BagPtr& server) {
  CallOrThrowOutOfMemory([&] { m_servers->add(server); });
}

// A raw lookup by the given terms: criteria, validity and preference play no part.
bool AbstractServerHandler::query(const Terms& terms, BagSet& result) {
  QBQuery::Ptr query = CallOrThrowOutOfMemory([] { return QBQuery::Ptr(new QBQuery()); });
  for (const auto& [id, value] : terms) query->addTerm(id, value);
  return m_servers->query(query, result);
}

// Bags without a long validity property are dropped whatever state is asked for. Only the caller's
// set shrinks; the cache keeps its bags.
void AbstractServerHandler::filterServers(BagSet& servers, int32_t state) {
  for (auto it = servers.begin(); it != servers.end();) {
    const bool keep =
        (*it)->isLongProp(detail::kPropServerValid) && detail::LongOf(**it, detail::kPropServerValid, -1) == state;
    it = keep ? std::next(it) : servers.erase(it);
  }
}

// Removes the bags of the named server, ignoring case, and those without a server name. They are
// marked first because keepAll needs the full count: if all are marked, the set stays as it was
// instead of becoming empty.
void AbstractServerHandler::filterServersByServerName(BagSet& servers, bool keepAll, const String& name) {
  BagSet marked;
  for (const BagPtr& server : servers) {
    const bool named = server->isStringProp(detail::kPropServer) != 0;
    if (!named || detail::TextOf(*server, detail::kPropServer).equalsNoCase(name)) marked.insert(server);
  }
  if (keepAll && marked.size() == servers.size()) return;
  for (const BagPtr& server : marked) servers.erase(server);
}

// True only for the exact text "2"; the spec's name then tells which server to avoid, not which to
// find.
bool AbstractServerHandler::isUnpreferred(const SpecPtr& spec) {
  SWCharString preference;
  return spec->getAdditionalConfig()->GetPropString(detail::kPropServerPref, preference) &&
         preference == SWCharString(u"2");
}

ServerSpec::Ptr AbstractServerHandler::copySpec(const SpecPtr& spec) {
  return CallOrThrowOutOfMemory([&] { return SpecPtr(new ServerSpec(*spec)); });
}

// With the name gone, buildServerQuery takes its branch without a name, where the group can count.
// The change is made on a copy, so the caller's spec keeps its name.
ServerSpec::Ptr AbstractServerHandler::getClusterSpec(const SpecPtr& spec) {
  SpecPtr copy = copySpec(spec);
  copy->setName(String());
  return copy;
}

// A name makes the group irrelevant: name "A", kind "K" and group "G" give terms for A and K only.
// Without a name, the kind and, unless unspecified, the group are used. With neither name nor kind
// the assertion is reported and the query goes on with the terms that are left.
QBQuery::Ptr AbstractServerHandler::buildServerQuery(const SpecPtr& spec) {
  QBQuery::Ptr query = CallOrThrowOutOfMemory([] { return QBQuery::Ptr(new QBQuery()); });
  const String name = spec->getName();
  const String kind = spec->getKind();
  if (!name.isEmpty()) {
    query->addTerm(detail::kPropServer, name);
    if (!kind.isEmpty()) query->addTerm(detail::kPropServerKind, kind);
  } else {
    if (!kind.isEmpty())
      query->addTerm(detail::kPropServerKind, kind);
    else
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"queryServer(): either name or kind must be specified");
    if (spec->getGroupMode() != ServerSpec::GROUP_UNSPECIFIED) query->addTerm(detail::kPropGroupId, spec->getGroup());
  }
  if (!spec->getCMS().isEmpty()) query->addTerm(detail::kPropApsName, spec->getCMS());
  if (!spec->getCluster().isEmpty()) query->addTerm(detail::kPropClusterName, spec->getCluster());
  return query;
}

bool AbstractServerHandler::processCriteria(const SpecPtr& spec, QBQuery::Ptr& query) {
  const String criteria = spec->getCriteria();
  if (criteria.isEmpty()) return true;
  AbstractOperator::Ptr op = spec->getOperator();
  if (!op) {
    if (!QueryParser::parse(criteria, op)) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to parse the criteria due to syntax error");
      return false;
    }
    // Keeps the parsed form on the caller's spec, so later lookups with it skip the parser. It is
    // stored before it is applied, so criteria that parse but don't apply are not parsed again
    // either.
    spec->setOperator(op);
  }
  if (!QueryEngine::execute(op, query)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to excute the parsing result");
    return false;
  }
  return true;
}

// Tests the criteria against a query that is thrown away. The parsed operator stays on the spec
// for the real lookup.
bool AbstractServerHandler::criteriaApply(const SpecPtr& spec) {
  QBQuery::Ptr scratch = CallOrThrowOutOfMemory([] { return QBQuery::Ptr(new QBQuery()); });
  return processCriteria(spec, scratch);
}

// Criteria that do not parse or apply find nothing: a query without them
// would hand out servers the caller excluded.
bool AbstractServerHandler::queryServer(const SpecPtr& spec, bool validOnly, BagSet& result) {
  const bool unpreferred = isUnpreferred(spec);
  // To avoid a server, the lookup runs without its name and the server is taken out afterwards.
  const SpecPtr lookup = unpreferred ? getClusterSpec(spec) : spec;
  QBQuery::Ptr query = buildServerQuery(lookup);
  if (!processCriteria(spec, query)) {
    result.clear();
    return false;
  }
  CallOrThrowOutOfMemory([&] { m_servers->query(query, result); });
  if (validOnly) filterServers(result, VALID);
  const String asked = spec->getName();
  // Runs after the validity filter so that the server to avoid remains as a last resort. If A is
  // to be avoided and B is invalid, a validOnly lookup leaves {A} and returns it; in the other
  // order A would go first, then B, and nothing would be left. The name comes from spec, as
  // lookup's is empty.
  if (unpreferred && !asked.isEmpty() && result.size() > 1) filterServersByServerName(result, true, asked);
  return !result.empty();
}

// As the copy has no name, no server is dropped for being unpreferred.
bool AbstractServerHandler::queryCluster(const SpecPtr& spec, bool validOnly, BagSet& result) {
  return queryServer(getClusterSpec(spec), validOnly, result);
}

// Finds bags of any validity and ignores group and preference. Empty fields add no term, so a spec
// without a name matches all servers of its kind; clearServerInfo and invalidateServer act on
// whatever is found. If the criteria fail, result is left untouched.
bool AbstractServerHandler::getServerPropertyBag(const SpecPtr& spec, BagSet& result) {
  Terms terms;
  if (!spec->getName().isEmpty()) terms[detail::kPropServer] = spec->getName();
  if (!spec->getKind().isEmpty()) terms[detail::kPropServerKind] = spec->getKind();
  if (!spec->getCMS().isEmpty()) terms[detail::kPropApsName] = spec->getCMS();
  if (!spec->getCluster().isEmpty()) terms[detail::kPropClusterName] = spec->getCluster();
  QBQuery::Ptr query = CallOrThrowOutOfMemory([] { return QBQuery::Ptr(new QBQuery()); });
  for (const auto& [id, value] : terms) query->addTerm(id, value);
  if (!processCriteria(spec, query)) return false;
  return CallOrThrowOutOfMemory([&] { return m_servers->query(query, result); });
}

// Offers one fallback for a preferred group: the same request with the group unspecified, so that
// buildServerQuery adds no group term. Other modes add nothing and return false.
bool AbstractServerHandler::serversSpec(const SpecPtr& spec, const String& /*userUri*/,
                                        const IDirectory::Ptr& /*directory*/, SpecArray& result) {
  if (spec->getGroupMode() != ServerSpec::GROUP_PREFERRED) return false;
  SpecPtr fallback = copySpec(spec);
  fallback->setGroupMode(ServerSpec::GROUP_UNSPECIFIED);
  CallOrThrowOutOfMemory([&] { result.push_back(fallback); });
  return true;
}

// A kind already in the spec is kept, while name, cluster and CMS are overwritten with those of
// the chosen server.
void AbstractServerHandler::fillServerSpec(const BagPtr& server, SpecPtr& spec) {
  spec->setName(detail::TextOf(*server, detail::kPropServer));
  if (spec->getKind().isEmpty()) spec->setKind(detail::TextOf(*server, detail::kPropServerKind));
  spec->setCluster(detail::TextOf(*server, detail::kPropClusterName));
  spec->setCMS(detail::TextOf(*server, detail::kPropApsName));
}

// On failure ior keeps its old value, so the return value must be checked before using it.
bool AbstractServerHandler::getServerIOR(const BagPtr& server, const SpecPtr& /*spec*/, String& ior) {
  if (!server->isStringProp(detail::kPropServerIor)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to get the server IOR");
    return false;
  }
  ior = detail::TextOf(*server, detail::kPropServerIor);
  return true;
}

}  // namespace Zeplibhelper400
