/*
 * Answers queries on the model parts and the baseline in PrivateData, keeping no state of its own.
 * The public functions are mostly thin wrappers that fetch a part and hand it, with the report
 * text for its absence, to a helper in the unnamed namespace. A lookup of an edge by name takes
 * two steps: the parent part turns the name into an id, then the baseline's edge list is searched
 * for that id. Conversion to records shares one template for the common fields and one for the
 * sequences.
 */
#include "modelqueries.h"

#include <new>
#include <string>

#include <dunlib/logger.h>

#include "assertreport.h"
#include "modelparts.h"
#include "../narrowtext.h"

namespace Zeplibhelper400::detail::servermodel {

namespace {

using Dunlib400::SWCharString;
using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;

// An object lacking either id or name enters neither map. Names need not be unique: with ids 5 and
// 7 both named "A", added in that order, idToName holds both while nameToId["A"] ends as 7.
void AddToMaps(const CWireObject& object, IdToNameMap& idToName, NameToIdMap& nameToId) {
  std::optional<int32_t> id = siconfig::ReadLong(object, kId);
  std::optional<SWCharString> name = siconfig::ReadString(object, kName);
  if (!id || !name) return;
  idToName[*id] = *name;
  nameToId[*name] = *id;
}

// True means the object was there, not that something was added: AddToMaps may still skip it for
// want of an id or name.
bool SingleObjectMaps(const ConstBagPtr& object, IdToNameMap& idToName, NameToIdMap& nameToId, const char* missing) {
  if (!object) {
    ZEP_REPORT_ASSERTION("false", missing);
    return false;
  }
  AddToMaps(*object, idToName, nameToId);
  return true;
}

bool AppendSingle(const ConstBagPtr& object, ObjectList& objects, const char* missing) {
  if (!object) {
    ZEP_REPORT_ASSERTION("false", missing);
    return false;
  }
  objects.push_back(object);
  return true;
}

// ReadString gives an empty optional for an object without the property, and that equals no
// string, so such an object does not match even an empty cuid.
bool HasCuid(const CWireObject& object, const SWCharString& cuid) {
  return siconfig::ReadString(object, kCuid) == cuid;
}

// One full edge list of the baseline, copied under the mutex.
ConstBagPtr BaselineEdge(const PrivateData& data, int32_t listId, int32_t id, const char* noServer) {
  // The lock must span the search and the copy, since the baseline's contents can change in place.
  // getServerObject locks again inside it, which works because the mutex is recursive.
  Lock lock(data.mutex());
  BagPtr server = data.getServerObject();
  if (!server) {
    ZEP_REPORT_ASSERTION("false", noServer);
    return {};
  }
  // A baseline without this list yields a null bag here, which ends as an empty result without a
  // report from this function.
  return GetEdgeBag(siconfig::NestedBag(*server, listId), id);
}

// The parameter types of maps and byId also pick the overload when a caller passes an overloaded
// name such as GetServiceEdge: the one taking an id, not a name.
ConstBagPtr EdgeByName(const PrivateData& data, const SWCharString& name,
                       bool (*maps)(const PrivateData&, IdToNameMap&, NameToIdMap&),
                       ConstBagPtr (*byId)(const PrivateData&, int32_t)) {
  IdToNameMap idToName;
  NameToIdMap nameToId;
  // The result can be ignored: both map functions passed in fail before adding anything, so the
  // maps stay empty and the search below finds nothing. The missing part has been reported by
  // then.
  maps(data, idToName, nameToId);
  auto found = nameToId.find(name);
  return found == nameToId.end() ? ConstBagPtr() : byId(data, found->second);
}

// Takes the first object that has both properties and the right name; one with the name but no
// SI_CUID is passed over and the search goes on. The pointers are dereferenced unchecked, so the
// list must hold no null. On failure cuid keeps its old value.
bool FindCuidByName(const std::vector<ConstBagPtr>& objects, const SWCharString& name, SWCharString& cuid,
                    const char* missing) {
  for (const ConstBagPtr& object : objects) {
    std::optional<SWCharString> objectName = siconfig::ReadString(*object, kName);
    std::optional<SWCharString> objectCuid = siconfig::ReadString(*object, kCuid);
    if (objectName && objectCuid && *objectName == name) {
      cuid = *objectCuid;
      return true;
    }
  }
  // The text in missing has to end with an opening bracket, which is closed here after the name.
  ZEP_REPORT_ASSERTION("rval", missing + NarrowText(name) + "]");
  return false;
}

// The placeholders of one part into a fresh map; false when the part is missing.
bool PartPlaceholders(const ConstBagPtr& part, PlaceholderMap& map, const char* missingPart,
                      const char16_t* noneFound, const char* noList) {
  if (!part) {
    ZEP_REPORT_ASSERTION("false", missingPart);
    return false;
  }
  // Just a missing part makes the result false. A part with an empty list is traced and one
  // without a list is reported, yet both count as success with nothing added.
  if (ConstBagPtr list = siconfig::NestedBag(*part, kPlaceholders)) {
    if (ExtractPlaceholders(*list, map) == 0) STRACE(0, noneFound);
  } else {
    ZEP_REPORT_ASSERTION("false", noList);
  }
  return true;
}

// Fills the fields that both record kinds share, so the overloads of ConvertFromWireObject differ
// just in how they store the property bag and the two info fields. A null object gives false
// without a report.
template <class Record>
bool ReadRecordFields(Record& record, const CWireObject* object) {
  if (!object) return false;
  std::optional<SWCharString> name = siconfig::ReadString(*object, kName);
  if (!name) {
    ZEP_REPORT_ASSERTION("false", "ConvertFromWireObject - src is missing SI_NAME property");
    return false;
  }
  std::optional<int32_t> type = siconfig::ReadLong(*object, kObType);
  if (!type) {
    ZEP_REPORT_ASSERTION("false", "ConvertFromWireObject - src is missing SI_OBTYPE property");
    return false;
  }
  // The record takes ownership of the duplicated string. The cast converts no characters, so it
  // relies on CORBA::WChar being as wide as the characters of SWCharString.
  record.name = CORBA::wstring_dup(reinterpret_cast<const CORBA::WChar*>(name->c_str()));
  // Narrowed to 16 bits: a type of 65537 would be stored as 1.
  record.objType = static_cast<CORBA::UShort>(*type);
  std::optional<int32_t> id = siconfig::ReadLong(*object, kId);
  if (!id) {
    ZEP_REPORT_ASSERTION("false", "ConvertFromWireObject - src is missing SI_ID property");
    return false;
  }
  // The bits are kept and the sign is lost: an id of -1 becomes 4294967295, and the same holds for
  // the parent id below.
  record.uid = static_cast<CORBA::ULong>(*id);
  std::optional<int32_t> parentId = siconfig::ReadLong(*object, kParentId);
  if (!parentId) {
    ZEP_REPORT_ASSERTION("false", "ConvertFromWireObject - src is missing SI_PARENTID property");
    return false;
  }
  record.parentId = static_cast<CORBA::ULong>(*parentId);
  record.options = 0;
  record.lastTimeStamp = 0;
  return true;
}

// Grows the sequence by one record per object and cuts it back when that record fails, so no
// half-filled record stays at the end. With three objects of which the second fails, the length
// goes 1, 2 and back to 1.
template <class Sequence, class Var>
bool ConvertAll(const ObjectList& objects, Var& records) {
  // The argument sets the capacity; the length starts at 0. Assigning to the Var frees the
  // sequence it held before.
  records = new Sequence(static_cast<CORBA::ULong>(objects.size()));
  for (const ConstBagPtr& object : objects) {
    CORBA::ULong at = records->length();
    records->length(at + 1);
    // Covers the conversion alone. Running out of memory while creating or growing the sequence
    // goes to the caller as an exception.
    try {
      if (!ConvertFromWireObject(records[at], object.get())) {
        records->length(at);
        return false;
      }
    } catch (const std::bad_alloc&) {
      records->length(at);
      ZEP_REPORT_ASSERTION("false", "ConvertFromWireObject - memory allocation failure");
      return false;
    }
  }
  return true;
}

// Reports the failure and passes the exception on, since the callers return void and could not
// signal it otherwise.
void AppendIds(std::vector<int32_t>& ids, std::initializer_list<int32_t> list, const char* failure) {
  try {
    ids.insert(ids.end(), list);
  } catch (const std::bad_alloc&) {
    ZEP_REPORT_ASSERTION("false", failure);
    throw;
  }
}

}  // namespace

bool GetParentEnterpriseNodeNameAndIdMaps(const PrivateData& data, IdToNameMap& idToName, NameToIdMap& nameToId) {
  return SingleObjectMaps(data.getNode(), idToName, nameToId,
                          "YORVSimpleFactory2::getParentEnterpriseNodeNameAndIdMaps - Warning: enterprise node object "
                          "not yet available, can not create id-to-name maps.");
}

bool GetParentContainerNameAndIdMaps(const PrivateData& data, IdToNameMap& idToName, NameToIdMap& nameToId) {
  return SingleObjectMaps(data.getContainer(), idToName, nameToId,
                          "YORVSimpleFactory2::getParentContainerNameAndIdMaps - Warning: container object not yet "
                          "available, can not create id-to-name maps.");
}

bool GetParentServiceNameAndIdMaps(const PrivateData& data, IdToNameMap& idToName, NameToIdMap& nameToId) {
  ConstBagPtr services = data.getServices();
  if (!services) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::getParentServiceNameAndIdMaps - service objects are not yet "
                                  "available; can not generate the id to name map");
    return false;
  }
  // An empty array still gives true. If services share a name, the one with the highest element
  // number keeps it in nameToId.
  for (const ConstBagPtr& service : ObjectsOf(services.get())) AddToMaps(*service, idToName, nameToId);
  return true;
}

bool GetParentServiceObjects(const PrivateData& data, ObjectList& objects) {
  ConstBagPtr services = data.getServices();
  if (!services) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::getParentServiceObjects - service objects are not yet available.");
    return false;
  }
  try {
    // The vector is a temporary that lives as long as the loop, so its pointers can be moved out.
    // If memory runs out midway, the objects appended so far stay in the list.
    for (ConstBagPtr& service : ObjectsOf(services.get())) objects.push_back(std::move(service));
  } catch (const std::bad_alloc&) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::getParentServiceObjects - memory allocation failure");
    return false;
  }
  return true;
}

bool GetParentEnterpriseNodeObject(const PrivateData& data, ObjectList& objects) {
  return AppendSingle(data.getNode(), objects,
                      "YORVSimpleFactory2::getParentEnterpriseNodeObject - enterprise node object is not yet available.");
}

bool GetParentContainerObject(const PrivateData& data, ObjectList& objects) {
  return AppendSingle(data.getContainer(), objects,
                      "YORVSimpleFactory2::getParentContainerObject - container object is not yet available.");
}

bool ConvertFromWireObject(ZEP_ZEPi_info_wire_ob& record, const CWireObject* object) {
  if (!ReadRecordFields(record, object)) return false;
  // Reached after ReadRecordFields has succeeded, which also rules out a null object.
  object->Get(record.propBag, CWireObject::ePropNone, false);
  record.scheduleInfo.length(0);
  record.processingInfo.length(0);
  return true;
}

bool ConvertFromWireObject(ZEP_ZEPi_info_wire_ob3& record, const CWireObject* object) {
  if (!ReadRecordFields(record, object)) return false;
  // Here the properties travel as one string. It is duplicated because the record must own its
  // text independently of what MakeURLA returned.
  record.propBag = CORBA::string_dup(object->MakeURLA().c_str());
  record.scheduleInfo = CORBA::string_dup("");
  record.processingInfo = CORBA::string_dup("");
  return true;
}

bool ToRecords(const ObjectList& objects, ZEP_ZEPi_InfoWireObjects_var& records) {
  return ConvertAll<ZEP_ZEPi_InfoWireObjects>(objects, records);
}

bool ToRecords(const ObjectList& objects, ZEP_ZEPi_InfoWireObjects3_var& records) {
  return ConvertAll<ZEP_ZEPi_InfoWireObjects3>(objects, records);
}

bool LookupSmartServerObjectsByCUID(const PrivateData& data, const Dunlib400::SIArray<SWCharString>& ids,
                                    ObjectList& objects) {
  // One call fetches the four parts as they stood together, and this local copy keeps them alive
  // while the pointers below refer to them.
  ModelParts parts = data.getParts();
  std::vector<ConstBagPtr> services = ObjectsOf(parts.services.get());
  ConstBagPtr server;
  {
    // The baseline is copied once for the whole lookup, so the lock is not held during the search
    // and matches for several ids share the same copy.
    Lock lock(data.mutex());
    if (BagPtr baseline = data.getServerObject()) server.reset(new CWireObject(*baseline));
  }
  // An id given twice appends its objects twice, and an id that matches nothing adds nothing; the
  // result is true either way.
  for (const SWCharString& id : ids) {
    for (const ConstBagPtr& service : services) {
      // No break here, unlike below: an id carried by two services, the container and the node
      // adds three objects, the two services and the container.
      if (HasCuid(*service, id)) objects.push_back(service);
    }
    for (const ConstBagPtr* part : {&parts.container, &server, &parts.node, &parts.install}) {
      if (*part && HasCuid(**part, id)) {
        objects.push_back(*part);
        break;
      }
    }
  }
  return true;
}

// Takes no lock itself, so a caller passing a list out of the baseline must hold the mutex, as
// BaselineEdge does. A null list gives an empty result.
ConstBagPtr GetEdgeBag(const ConstBagPtr& edges, int32_t id) {
  ConstBagPtr edge = FindEdgeById(edges.get(), id);
  return edge ? ConstBagPtr(new CWireObject(*edge)) : ConstBagPtr();
}

ConstBagPtr GetServiceEdge(const PrivateData& data, int32_t id) {
  return BaselineEdge(data, kHostedServices, id,
                      "YORVSimpleFactory2::getServiceEdge - server object is NULL, can not get service edge");
}

ConstBagPtr GetContainerEdge(const PrivateData& data, int32_t id) {
  return BaselineEdge(data, kConfiguredContainers, id,
                      "YORVSimpleFactory2::getContainerEdge - server object is NULL, can not get container edge");
}

ConstBagPtr GetServiceEdge(const PrivateData& data, const SWCharString& name) {
  return EdgeByName(data, name, GetParentServiceNameAndIdMaps, GetServiceEdge);
}

// The name is looked up in the container part, not in the edges. That part is a single object, so
// any name but its own gives an empty result, even if the baseline has further container edges.
ConstBagPtr GetContainerEdge(const PrivateData& data, const SWCharString& name) {
  return EdgeByName(data, name, GetParentContainerNameAndIdMaps, GetContainerEdge);
}

bool LookupParentServiceCUIDByName(const PrivateData& data, const SWCharString& name, SWCharString& cuid) {
  ConstBagPtr services = data.getServices();
  std::vector<ConstBagPtr> objects;
  // The services part may be an array or, when it lacks kTotal, a single service object, which is
  // then searched as a list of one. A missing part leaves the list empty and ends in the same
  // report as an unknown name.
  if (services) objects = services->isExistingPropName(kTotal) ? ObjectsOf(services.get()) : ObjectList{services};
  return FindCuidByName(objects, name, cuid,
                        "YORVSimpleFactory2::lookupParentServiceCUIDByName - could not find service object named [");
}

bool LookupParentServiceContainerCUIDByName(const PrivateData& data, const SWCharString& name, SWCharString& cuid) {
  ConstBagPtr container = data.getContainer();
  return FindCuidByName(container ? ObjectList{container} : ObjectList{}, name, cuid,
                        "YORVSimpleFactory2::lookupParentServiceContainerCUIDByName - could not find container "
                        "object named [");
}

// Counts the pairs written, not the distinct names: one name listed twice with values counts as 2,
// and the later value stays. An element without a name is skipped silently, one without a value is
// reported.
int32_t ExtractPlaceholders(const CWireObject& placeholders, PlaceholderMap& map) {
  int32_t count = 0;
  for (const ConstBagPtr& element : ObjectsOf(&placeholders)) {
    std::optional<SWCharString> name = siconfig::ReadString(*element, kName);
    if (!name) continue;
    if (std::optional<SWCharString> value = siconfig::ReadString(*element, kValue)) {
      map[*name] = *value;
      ++count;
    } else {
      ZEP_REPORT_ASSERTION("false", "ExtractPlaceholders - Could not find a value for placeholder " + NarrowText(*name));
    }
  }
  return count;
}

bool GetPlaceholderMap(const PrivateData& data, PlaceholderMap& map) {
  // Collected apart from map, because the node may turn out to be missing after the install has
  // already been read.
  PlaceholderMap install;
  PlaceholderMap node;
  // The second check runs after the first succeeds, so with both parts missing just the install is
  // reported.
  if (!PartPlaceholders(data.getInstall(), install,
                        "YORVSimpleFactory2::getPlaceholderMap - install object not yet available; can not create "
                        "placeholder map",
                        u"YORVSimpleFactory2::getPlaceholderMap - Warning: no placeholders found in the Install object",
                        "YORVSimpleFactory2::getPlaceholderMap - Install object is missing SI_PLACEHOLDERS") ||
      !PartPlaceholders(data.getNode(), node,
                        "YORVSimpleFactory2::getPlaceholderMap - Enterprise Node object not yet available; can not "
                        "create placeholder map",
                        u"YORVSimpleFactory2::getPlaceholderMap - Warning: no placeholders found in the EnterpriseNode "
                        u"object",
                        "YORVSimpleFactory2::getPlaceholderMap - EnterpriseNode object is missing SI_PLACEHOLDERS"))
    return false;
  // The order decides which value wins: a name set to "a" by the install and "b" by the node ends
  // as "b". Entries the caller already had under the same name are overwritten too.
  for (const PlaceholderMap* part : {&install, &node}) {
    for (const auto& [name, value] : *part) map[name] = value;
  }
  return true;
}

bool GetInvertedPlaceholderMap(const PrivateData& data, PlaceholderMap& map) {
  PlaceholderMap placeholders;
  if (!GetPlaceholderMap(data, placeholders)) return false;
  // With A and B both standing for "x", the entry for "x" is first A and then B.
  for (const auto& [name, value] : placeholders) map[value] = name;
  return true;
}

bool GetConfigInfo(const PrivateData& data, ConstBagPtr& services, ConstBagPtr& container) {
  // Held until both lists are copied, so the two copies show the baseline at one moment.
  Lock lock(data.mutex());
  BagPtr server = data.getServerObject();
  if (!server) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::getConfigInfo - server object is NULL.  Has it been set yet?");
    return false;
  }
  try {
    // Both outputs should come in empty: a list the baseline lacks leaves its output as it was,
    // and the result below is taken from the outputs.
    for (auto [out, id] : {std::pair{&services, kHostedServices}, std::pair{&container, kConfiguredContainers}}) {
      if (ConstBagPtr edges = siconfig::NestedBag(*server, id)) out->reset(new CWireObject(*edges));
    }
  } catch (const std::bad_alloc&) {
    ZEP_REPORT_ASSERTION("0", "YORVSimpleFactory2::getConfigInfo - Unepxected exception thrown");
    return false;
  }
  return services && container;
}

// The last two ids are the edge lists that GetServiceEdge, GetContainerEdge and GetConfigInfo read
// from the baseline, so this list and those functions have to stay in step.
void GetRequiredServerProperties(std::vector<int32_t>& ids) {
  AppendIds(ids, {kConfigError, kDisabledTarget, kDisabled, kFriendlyName, kServerKind, kHostedServices,
                  kConfiguredContainers},
            "YORVSimpleFactory2::GetRequiredServerProperties - Failure populating output property array");
}

void GetRequiredServiceProperties(std::vector<int32_t>& ids) {
  AppendIds(ids, {kSupportedAuditEvents, kServiceDependencies},
            "YORVSimpleFactory2::GetRequiredServiceProperties - Failure populating output property array");
}

// GetPlaceholderMap reads this property from the install and, through the next function's list,
// from the enterprise node.
void GetRequiredInstallProperties(std::vector<int32_t>& ids) {
  AppendIds(ids, {kPlaceholders},
            "YORVSimpleFactory2::GetRequiredInstallProperties - Failure populating output property array");
}

void GetRequiredEnterpriseNodeProperties(std::vector<int32_t>& ids) { AppendIds(ids, {kPlaceholders}, ""); }

void GetRequiredContainerProperties(std::vector<int32_t>& ids) {
  AppendIds(ids, {kSupportedAuditEvents},
            "YORVSimpleFactory2::GetRequiredContainerProperties - Failure populating output property array");
}

}  // namespace Zeplibhelper400::detail::servermodel
