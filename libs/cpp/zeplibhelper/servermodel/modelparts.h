#ifndef ZEPLIBHELPER_SERVERMODEL_MODELPARTS_H
#define ZEPLIBHELPER_SERVERMODEL_MODELPARTS_H

// Taking a state-change message apart: the single objects of its object
// arrays, a copy of its services array, whether its server object is an
// update and what it changes, and the edges of an edge array by id.
//
// Object array: SI_TOTAL = n and the elements "1" .. "n", walked over the
// elements the bag holds (siconfig::ReadNumberedList); an element that is no
// nested bag is skipped. Malformed arrays give an assertion report and
// nothing; none of these throws but for allocation failure. No locks.

#include <cstdint>
#include <vector>

#include "modelids.h"

namespace Zeplibhelper400::detail::servermodel {

// The nested bags of an object array's elements, in number order (shared).
std::vector<ConstBagPtr> ObjectsOf(const CWireObject* array);

// The nested bag of property id of message (shared); none when absent. A
// property of another kind is reported and sets error.
ConstBagPtr ExtractObjectBagFromModelObjects(bool& error, const CWireObject* message, int32_t id);

// The one object of the message's SI_SERVER, SI_SERVICECONTAINER,
// SI_ENTERPRISENODE or SI_INSTALL array (shared); none for SI_TOTAL 0, and
// (reported) for a missing SI_TOTAL (error set), a count above 1 or a first
// element that is no bag.
ConstBagPtr ExtractServer(const CWireObject* message, bool& error);
ConstBagPtr ExtractServiceContainer(const CWireObject* message, bool& error);
ConstBagPtr ExtractEnterpriseNode(const CWireObject* message, bool& error);
ConstBagPtr ExtractInstall(const CWireObject* message, bool& error);
// A copy of the message's SI_SERVICES array; without SI_TOTAL it is reported,
// error is set and the copy returned all the same.
ConstBagPtr ExtractServices(const CWireObject* message, bool& error);

// Neither full edge list but an update edge list as a nested bag.
bool IsUpdateMessage(const CWireObject* server);
// The service (container) edges of server: the update list for an update
// message, else the full one; null when that is no nested bag.
ConstBagPtr ServiceEdgesOf(const CWireObject& server);
ConstBagPtr ContainerEdgesOf(const CWireObject& server);
// Some edge of the array holds id as a nested bag.
bool EdgesHaveBagProperty(const CWireObject* edges, int32_t id);
// Some service or container edge carries SI_CONFIG (SI_ENABLED_AUDIT_EVENTS).
bool HasConfigChanges(const CWireObject* server);
bool HasAuditFieldChanges(const CWireObject* server);
// SI_DISABLED_TARGET readable as a boolean.
bool HasDisabledTarget(const CWireObject* server);
// The first of SI_ID, SI_OBTYPE and SI_OBJ_VERSION that the server object
// does not carry as a long ("si_id", "si_obtype", "si_obj_version"); null
// when it carries all three, as an update object needs.
const char* MissingUpdateIdentity(const CWireObject& server);

// The first edge, in number order, whose SI_ID is id; none without the
// array or its SI_TOTAL. The writable form hands out the stored nested bag,
// so that changes land in the array; none when that edge is read-only.
ConstBagPtr FindEdgeById(const CWireObject* edges, int32_t id);
BagPtr FindWritableEdgeById(CWireObject* edges, int32_t id);

}  // namespace Zeplibhelper400::detail::servermodel

#endif
