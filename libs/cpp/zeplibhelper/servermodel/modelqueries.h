#ifndef ZEPLIBHELPER_SERVERMODEL_MODELQUERIES_H
#define ZEPLIBHELPER_SERVERMODEL_MODELQUERIES_H

// Questions about a factory's model: the ids and names of the parent
// objects, the objects themselves (as bags or repository records), objects
// by SI_CUID, single edges of the baseline, parents' SI_CUID by name, the
// path placeholders and the configuration edges.
//
// Each part is fetched from PrivateData under its mutex. The parts besides
// the baseline are replaced, never changed in place, so they are read
// without the mutex; the baseline, which messages and publications change in
// place, is read under the mutex, and what is handed out of it is a copy.
// Output maps and lists are added to, never cleared first; record sequences
// are replaced. A missing part is reported and answered with false or empty.

#include <cstdint>
#include <map>
#include <vector>

#include <dunlib/containers.h>
#include <dunlib/swcharstring.h>
#include <zepinames.h>
#include <zeplibhelper/siconfigbuilderhelper.h>

#include "privatedata.h"

namespace Zeplibhelper400::detail::servermodel {

using IdToNameMap = SIConfigBuilderHelper::IdToNameMap;
using NameToIdMap = SIConfigBuilderHelper::NameToIdMap;
using ObjectList = std::vector<ConstBagPtr>;
using PlaceholderMap = std::map<Dunlib400::SWCharString, Dunlib400::SWCharString>;

bool GetParentEnterpriseNodeNameAndIdMaps(const PrivateData& data, IdToNameMap& idToName, NameToIdMap& nameToId);
bool GetParentServiceNameAndIdMaps(const PrivateData& data, IdToNameMap& idToName, NameToIdMap& nameToId);
bool GetParentContainerNameAndIdMaps(const PrivateData& data, IdToNameMap& idToName, NameToIdMap& nameToId);

// The objects appended, shared.
bool GetParentServiceObjects(const PrivateData& data, ObjectList& objects);
bool GetParentEnterpriseNodeObject(const PrivateData& data, ObjectList& objects);
bool GetParentContainerObject(const PrivateData& data, ObjectList& objects);

// The record of an object: false (reported) at the first of SI_NAME,
// SI_OBTYPE, SI_ID, SI_PARENTID it lacks, the fields read so far set.
bool ConvertFromWireObject(ZEP_ZEPi_info_wire_ob& record, const CWireObject* object);
bool ConvertFromWireObject(ZEP_ZEPi_info_wire_ob3& record, const CWireObject* object);
// records replaced by the converted objects; false at the first object
// that does not convert (those before it stay). Throws std::bad_alloc.
bool ToRecords(const ObjectList& objects, ZEP_ZEPi_InfoWireObjects_var& records);
bool ToRecords(const ObjectList& objects, ZEP_ZEPi_InfoWireObjects3_var& records);

// Per id in order: every service with that SI_CUID, then the first of
// container, baseline (a copy), node, install with it.
bool LookupSmartServerObjectsByCUID(const PrivateData& data, const Dunlib400::SIArray<Dunlib400::SWCharString>& ids,
                                    ObjectList& objects);

// A copy of the edge of SI_ID id; empty when there is none.
ConstBagPtr GetEdgeBag(const ConstBagPtr& edges, int32_t id);
ConstBagPtr GetServiceEdge(const PrivateData& data, int32_t id);
ConstBagPtr GetContainerEdge(const PrivateData& data, int32_t id);
ConstBagPtr GetServiceEdge(const PrivateData& data, const Dunlib400::SWCharString& name);
ConstBagPtr GetContainerEdge(const PrivateData& data, const Dunlib400::SWCharString& name);

bool LookupParentServiceCUIDByName(const PrivateData& data, const Dunlib400::SWCharString& name,
                                   Dunlib400::SWCharString& cuid);
bool LookupParentServiceContainerCUIDByName(const PrivateData& data, const Dunlib400::SWCharString& name,
                                            Dunlib400::SWCharString& cuid);

// The SI_NAME/SI_VALUE pairs of a placeholder array into map; the count written.
int32_t ExtractPlaceholders(const CWireObject& placeholders, PlaceholderMap& map);
// The install's placeholders, then the node's over them; false (map
// untouched) without install or node.
bool GetPlaceholderMap(const PrivateData& data, PlaceholderMap& map);
// value -> name of the placeholder map; of two names with one value the
// later in name order wins.
bool GetInvertedPlaceholderMap(const PrivateData& data, PlaceholderMap& map);

// Copies of the baseline's SI_HOSTED_SERVICES and SI_CONFIGURED_CONTAINERS,
// made under the mutex; true when both exist.
bool GetConfigInfo(const PrivateData& data, ConstBagPtr& services, ConstBagPtr& container);

// The property ids each kind of model object must carry, appended in order.
void GetRequiredServerProperties(std::vector<int32_t>& ids);
void GetRequiredServiceProperties(std::vector<int32_t>& ids);
void GetRequiredInstallProperties(std::vector<int32_t>& ids);
void GetRequiredEnterpriseNodeProperties(std::vector<int32_t>& ids);
void GetRequiredContainerProperties(std::vector<int32_t>& ids);

}  // namespace Zeplibhelper400::detail::servermodel

#endif
