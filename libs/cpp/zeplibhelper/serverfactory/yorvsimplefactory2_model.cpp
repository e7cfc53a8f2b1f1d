// The model queries of YORVSimpleFactory2.

#include <zeplibhelper/yorvsimplefactory2.h>

#include "servermodel/modelqueries.h"

namespace Zeplibhelper400 {

namespace sm = detail::servermodel;
using Dunlib400::SIArray;
using Dunlib400::SWCharString;

namespace {

// The list form of a query, converted into records when it succeeded.
template <class Records, class Query>
bool AsRecords(Records& records, Query&& query) {
  // A fresh list for each call; when the query fails, the conversion is skipped and records is not
  // touched.
  sm::ObjectList objects;
  return query(objects) && sm::ToRecords(objects, records);
}

}  // namespace

// Fills both directions of one mapping, id to name and name to id. Like the service and container
// versions below, it takes its data from m_pd and passes on the query's result.
bool YORVSimpleFactory2::getParentEnterpriseNodeNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) {
  return sm::GetParentEnterpriseNodeNameAndIdMaps(*m_pd, idToName, nameToId);
}

bool YORVSimpleFactory2::getParentServiceNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) {
  return sm::GetParentServiceNameAndIdMaps(*m_pd, idToName, nameToId);
}

bool YORVSimpleFactory2::getParentContainerNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) {
  return sm::GetParentContainerNameAndIdMaps(*m_pd, idToName, nameToId);
}

// The list form is the one that asks the model. The two record forms below go through it and
// differ only in the record type they produce.
bool YORVSimpleFactory2::getParentServiceObjects(ObjectList& objects) { return sm::GetParentServiceObjects(*m_pd, objects); }
bool YORVSimpleFactory2::getParentServiceObjects(ZEP_ZEPi_InfoWireObjects_var& records) {
  // The argument is an ObjectList, so overload resolution picks the list form and the call does
  // not recurse.
  return AsRecords(records, [this](ObjectList& objects) { return getParentServiceObjects(objects); });
}
bool YORVSimpleFactory2::getParentServiceObjects(ZEP_ZEPi_InfoWireObjects3_var& records) {
  return AsRecords(records, [this](ObjectList& objects) { return getParentServiceObjects(objects); });
}

// Same arrangement as for the services: a change to which objects are returned belongs in this
// form, and both record forms follow it.
bool YORVSimpleFactory2::getParentEnterpriseNodeObject(ObjectList& objects) {
  return sm::GetParentEnterpriseNodeObject(*m_pd, objects);
}
bool YORVSimpleFactory2::getParentEnterpriseNodeObject(ZEP_ZEPi_InfoWireObjects_var& records) {
  return AsRecords(records, [this](ObjectList& objects) { return getParentEnterpriseNodeObject(objects); });
}
bool YORVSimpleFactory2::getParentEnterpriseNodeObject(ZEP_ZEPi_InfoWireObjects3_var& records) {
  return AsRecords(records, [this](ObjectList& objects) { return getParentEnterpriseNodeObject(objects); });
}

// The container has the same three forms; a failed list query makes both record forms return
// false.
bool YORVSimpleFactory2::getParentContainerObject(ObjectList& objects) { return sm::GetParentContainerObject(*m_pd, objects); }
bool YORVSimpleFactory2::getParentContainerObject(ZEP_ZEPi_InfoWireObjects_var& records) {
  return AsRecords(records, [this](ObjectList& objects) { return getParentContainerObject(objects); });
}
bool YORVSimpleFactory2::getParentContainerObject(ZEP_ZEPi_InfoWireObjects3_var& records) {
  return AsRecords(records, [this](ObjectList& objects) { return getParentContainerObject(objects); });
}

bool YORVSimpleFactory2::lookupSmartServerObjectsByCUID(const SIArray<SWCharString>& ids, ObjectList& objects) {
  return sm::LookupSmartServerObjectsByCUID(*m_pd, ids, objects);
}
// The unnamed string is accepted and ignored: ids alone select the objects.
bool YORVSimpleFactory2::lookupSmartServerObjectsByCUID(const SIArray<SWCharString>& ids, const SWCharString&,
                                                        ZEP_ZEPi_InfoWireObjects_var& records) {
  // Capturing ids by reference is enough, since AsRecords runs the query before it returns.
  return AsRecords(records, [&](ObjectList& objects) { return lookupSmartServerObjectsByCUID(ids, objects); });
}
// Ignores its string as the overload above does; only the record type differs.
bool YORVSimpleFactory2::lookupSmartServerObjectsByCUID(const SIArray<SWCharString>& ids, const SWCharString&,
                                                        ZEP_ZEPi_InfoWireObjects3_var& records) {
  return AsRecords(records, [&](ObjectList& objects) { return lookupSmartServerObjectsByCUID(ids, objects); });
}

// An edge can be asked for by id or by name; both forms read the model in m_pd.
YORVSimpleFactory2::WireObjectPtr YORVSimpleFactory2::getServiceEdge(int32_t id) { return sm::GetServiceEdge(*m_pd, id); }
YORVSimpleFactory2::WireObjectPtr YORVSimpleFactory2::getServiceEdge(const SWCharString& name) {
  return sm::GetServiceEdge(*m_pd, name);
}
YORVSimpleFactory2::WireObjectPtr YORVSimpleFactory2::getContainerEdge(int32_t id) { return sm::GetContainerEdge(*m_pd, id); }
YORVSimpleFactory2::WireObjectPtr YORVSimpleFactory2::getContainerEdge(const SWCharString& name) {
  return sm::GetContainerEdge(*m_pd, name);
}
// Works on the edges it is given and not on m_pd, so a caller can search edges it already holds,
// for instance those from getConfigInfo.
YORVSimpleFactory2::WireObjectPtr YORVSimpleFactory2::GetEdgeBag(const WireObjectPtr& edges, int32_t id) {
  return sm::GetEdgeBag(edges, id);
}

bool YORVSimpleFactory2::lookupParentServiceCUIDByName(const SWCharString& name, SWCharString& cuid) {
  return sm::LookupParentServiceCUIDByName(*m_pd, name, cuid);
}
// A container's name goes to this query and not to the one above: the two ask the model
// separately.
bool YORVSimpleFactory2::lookupParentServiceContainerCUIDByName(const SWCharString& name, SWCharString& cuid) {
  return sm::LookupParentServiceContainerCUIDByName(*m_pd, name, cuid);
}

// The two unnamed flags play no part: the first changes nothing, and the last keeps the value the
// caller gave it. Staleness is answered by isConfigStale().
bool YORVSimpleFactory2::getConfigInfo(bool, WireObjectPtr& services, WireObjectPtr& container, bool&) {
  return sm::GetConfigInfo(*m_pd, services, container);
}
bool YORVSimpleFactory2::isConfigStale() const { return m_pd->isConfigStale(); }

// The two directions are separate queries; neither map is derived here from the other.
bool YORVSimpleFactory2::getPlaceholderMap(PlaceholderMap& map) { return sm::GetPlaceholderMap(*m_pd, map); }
bool YORVSimpleFactory2::getInvertedPlaceholderMap(PlaceholderMap& map) {
  return sm::GetInvertedPlaceholderMap(*m_pd, map);
}

// This and the four methods below pass no model on, so the ids they give do not depend on what
// m_pd holds.
void YORVSimpleFactory2::GetRequiredServerProperties(std::vector<int32_t>& ids) { sm::GetRequiredServerProperties(ids); }
void YORVSimpleFactory2::GetRequiredServiceProperties(std::vector<int32_t>& ids) { sm::GetRequiredServiceProperties(ids); }
void YORVSimpleFactory2::GetRequiredInstallProperties(std::vector<int32_t>& ids) { sm::GetRequiredInstallProperties(ids); }
void YORVSimpleFactory2::GetRequiredEnterpriseNodeProperties(std::vector<int32_t>& ids) {
  sm::GetRequiredEnterpriseNodeProperties(ids);
}
void YORVSimpleFactory2::GetRequiredContainerProperties(std::vector<int32_t>& ids) {
  sm::GetRequiredContainerProperties(ids);
}

}  // namespace Zeplibhelper400
