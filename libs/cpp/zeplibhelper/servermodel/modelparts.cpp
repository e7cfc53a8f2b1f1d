/*
 * Reads the parts of a model message: the single objects, the services and the edges of a server
 * object. The single-object extractors share ExtractSingleObject, which finds the array by
 * property id and expects at most one element in it. The change tests go through ServiceEdgesOf
 * and ContainerEdgesOf, which pick update or full lists by IsUpdateMessage. Malformed input is
 * reported as an assertion and answered with a result the caller can test, so callers must expect
 * null pointers.
 */
#include "modelparts.h"

#include <string>
#include <utility>

#include "assertreport.h"

namespace Zeplibhelper400::detail::servermodel {

namespace {

// The report texts of one kind of single object.
struct SingleObjectTexts {
  // Used when the array lookup itself failed, as opposed to an array that is simply absent.
  const char* notFound;
  const char* malformedTotal;
  const char* notUnique;
  const char* malformedArray;
};

constexpr SingleObjectTexts kServerTexts{
    "ExtractServer - error while finding server in model property bag",
    "ExtractServer - malformed si_total array for server",
    "ExtractServer - server is not unique; can not extract node.",
    "ExtractServer - Malformed server array"};
constexpr SingleObjectTexts kContainerTexts{
    "ExtractServiceContainer - error while finding ServiceContainer in model property bag",
    "ExtractServiceContainer - malformed si_total array for ServiceContainer",
    "ExtractServiceContainer - ServiceContainer is not unique; can not extract ServiceContainer.",
    "ExtractServiceContainer - Malformed ServiceContainer array"};
constexpr SingleObjectTexts kNodeTexts{
    "ExtractEnterpriseNode - error while finding EnterpriseNode in model property bag",
    "ExtractEnterpriseNode - malformed si_total array for EnterpriseNode",
    "ExtractEnterpriseNode - EnterpriseNode is not unique; can not extract EnterpriseNode.",
    "ExtractEnterpriseNode - Malformed EnterpriseNode array"};
constexpr SingleObjectTexts kInstallTexts{
    "ExtractInstall - error while finding Install in model property bag",
    "ExtractInstall - malformed si_total array for Install",
    "ExtractInstall - Install is not unique; can not extract Install.",
    "ExtractInstall - Malformed Install array"};

// Null alone does not tell why there is no object. error becomes true when the property is no bag
// or has no readable SI_TOTAL. An absent array or a total of 0 gives null silently, and a total
// such as 2, or an array without a usable first element, gives null with a report but leaves error
// false.
ConstBagPtr ExtractSingleObject(const CWireObject* message, int32_t arrayId, const SingleObjectTexts& texts,
                                bool& error) {
  // error is not written on this path, so callers should initialise it.
  if (!message) return {};
  ConstBagPtr array = ExtractObjectBagFromModelObjects(error, message, arrayId);
  if (!array) {
    if (error) ZEP_REPORT_ASSERTION("!o_error", texts.notFound);
    return {};
  }
  std::optional<int32_t> total = siconfig::ReadLong(*array, kTotal);
  if (!total) {
    error = true;
    ZEP_REPORT_ASSERTION("!o_error", texts.malformedTotal);
    return {};
  }
  if (*total == 0) return {};
  if (*total != 1) {
    ZEP_REPORT_ASSERTION("false", texts.notUnique);
    return {};
  }
  siconfig::NumberedList list = siconfig::ReadNumberedList(*array);
  // The element is taken through the list's own property id, and an empty list is caught here even
  // though SI_TOTAL said 1.
  ConstBagPtr object = list.elements.empty() ? ConstBagPtr() : siconfig::NestedBag(*array, list.elements[0].id);
  if (!object) ZEP_REPORT_ASSERTION("false", texts.malformedArray);
  return object;
}

bool IsBag(const CWireObject& bag, int32_t id) { return bag.isBagProp(id) != 0; }

// One edge of either kind with the property is enough, and a list the server lacks counts as
// having none.
bool EdgesOfServerHaveBagProperty(const CWireObject* server, int32_t id) {
  if (!server) return false;
  ConstBagPtr services = ServiceEdgesOf(*server);
  ConstBagPtr containers = ContainerEdgesOf(*server);
  return (services && EdgesHaveBagProperty(services.get(), id)) ||
         (containers && EdgesHaveBagProperty(containers.get(), id));
}

// A template so that the const and the writable finder share one search. It returns the element's
// property id rather than the edge, which lets each caller open the bag in its own way. With
// duplicate SI_IDs the first element wins.
template <class Bag>
std::optional<int32_t> FindEdgeElement(Bag* edges, int32_t id) {
  if (!edges || !siconfig::ReadLong(*edges, kTotal)) return std::nullopt;
  for (const siconfig::ListElement& element : siconfig::ReadNumberedList(*edges).elements) {
    ConstBagPtr edge = siconfig::NestedBag(*edges, element.id);
    // An edge without SI_ID compares as an empty optional and so matches no id.
    if (edge && siconfig::ReadLong(*edge, kId) == id) return element.id;
  }
  return std::nullopt;
}

}  // namespace

// Elements that are not bags are left out, so the result can be shorter than the list. Callers can
// dereference every pointer in it.
std::vector<ConstBagPtr> ObjectsOf(const CWireObject* array) {
  std::vector<ConstBagPtr> objects;
  if (!array) return objects;
  for (const siconfig::ListElement& element : siconfig::ReadNumberedList(*array).elements) {
    if (ConstBagPtr object = siconfig::NestedBag(*array, element.id)) objects.push_back(std::move(object));
  }
  return objects;
}

ConstBagPtr ExtractObjectBagFromModelObjects(bool& error, const CWireObject* message, int32_t id) {
  // Cleared first, so an absent property ends with null and error false, while one of another type
  // ends with null and error true.
  error = false;
  if (!message || !message->isExistingPropName(id)) return {};
  if (ConstBagPtr bag = siconfig::NestedBag(*message, id)) return bag;
  ZEP_REPORT_ASSERTION("false", "ExtractObjectBagFromModelObjects - requested array [prop id " + std::to_string(id) +
                                    "] is not a property bag");
  error = true;
  return {};
}

ConstBagPtr ExtractServer(const CWireObject* message, bool& error) {
  return ExtractSingleObject(message, kServer, kServerTexts, error);
}

ConstBagPtr ExtractServiceContainer(const CWireObject* message, bool& error) {
  return ExtractSingleObject(message, kServiceContainer, kContainerTexts, error);
}

ConstBagPtr ExtractEnterpriseNode(const CWireObject* message, bool& error) {
  return ExtractSingleObject(message, kEnterpriseNode, kNodeTexts, error);
}

ConstBagPtr ExtractInstall(const CWireObject* message, bool& error) {
  return ExtractSingleObject(message, kInstall, kInstallTexts, error);
}

// Unlike the single-object extractors, this returns the whole array, and does so even when
// SI_TOTAL is unreadable. Callers therefore have to check error as well as the pointer. A null
// message leaves error unwritten.
ConstBagPtr ExtractServices(const CWireObject* message, bool& error) {
  if (!message) return {};
  ConstBagPtr array = ExtractObjectBagFromModelObjects(error, message, kServices);
  if (!array) {
    if (error) ZEP_REPORT_ASSERTION("!o_error", "ExtractServices - error while finding services in model property bag");
    return {};
  }
  // The caller gets a new bag object instead of the one held by the message.
  ConstBagPtr copy(new CWireObject(*array));
  if (!siconfig::ReadLong(*array, kTotal)) {
    error = true;
    ZEP_REPORT_ASSERTION("!o_error", "ExtractServices - malformed si_total array for services");
  }
  return copy;
}

// A single full list is enough to make the object a full one, even beside update lists. An object
// with no list at all is not an update either.
bool IsUpdateMessage(const CWireObject* server) {
  if (!server) return false;
  return !IsBag(*server, kHostedServices) && !IsBag(*server, kConfiguredContainers) &&
         (IsBag(*server, kUpdateServices) || IsBag(*server, kUpdateContainers));
}

// The form is decided for the object as a whole: with a full container list and a service update
// list, this looks for the full service list and returns null. ApplyKind in the deltas decides per
// kind instead.
ConstBagPtr ServiceEdgesOf(const CWireObject& server) {
  return siconfig::NestedBag(server, IsUpdateMessage(&server) ? kUpdateServices : kHostedServices);
}

ConstBagPtr ContainerEdgesOf(const CWireObject& server) {
  return siconfig::NestedBag(server, IsUpdateMessage(&server) ? kUpdateContainers : kConfiguredContainers);
}

// Null edges give an empty object list and so false.
bool EdgesHaveBagProperty(const CWireObject* edges, int32_t id) {
  for (const ConstBagPtr& edge : ObjectsOf(edges)) {
    if (IsBag(*edge, id)) return true;
  }
  return false;
}

// Looks for the presence of the bag and does not compare its content with an earlier
// configuration.
bool HasConfigChanges(const CWireObject* server) { return EdgesOfServerHaveBagProperty(server, kConfig); }

bool HasAuditFieldChanges(const CWireObject* server) {
  return EdgesOfServerHaveBagProperty(server, kEnabledAuditEvents);
}

// Presence counts, not the value: a target of false still returns true.
bool HasDisabledTarget(const CWireObject* server) {
  return server && siconfig::ReadBool(*server, kDisabledTarget).has_value();
}

// Returns the name of the first property that cannot be read, in the order id, type, version, or
// null when all three are there. An object lacking both type and version is answered with
// "si_obtype".
const char* MissingUpdateIdentity(const CWireObject& server) {
  for (auto [id, name] : {std::pair{kId, "si_id"}, std::pair{kObType, "si_obtype"}, std::pair{kObjVersion, "si_obj_version"}}) {
    if (!siconfig::ReadLong(server, id)) return name;
  }
  return nullptr;
}

ConstBagPtr FindEdgeById(const CWireObject* edges, int32_t id) {
  std::optional<int32_t> element = FindEdgeElement(edges, id);
  // Dereferencing edges is fine here because a null list never yields an element.
  return element ? siconfig::NestedBag(*edges, *element) : ConstBagPtr();
}

// Same search as FindEdgeById, but the edge is opened for change, so writes reach the edge inside
// the list.
BagPtr FindWritableEdgeById(CWireObject* edges, int32_t id) {
  std::optional<int32_t> element = FindEdgeElement(edges, id);
  return element ? siconfig::WritableBag(*edges, *element) : BagPtr();
}

}  // namespace Zeplibhelper400::detail::servermodel
