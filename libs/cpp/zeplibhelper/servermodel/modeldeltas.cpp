/*
 * Carries changes between server objects whose service and container edges sit in numbered lists,
 * either full lists or update lists. Edges are matched by SI_ID, not by their place in a list.
 * ApplyConfigActualDelta writes a change into the baseline's full lists, while PruneResponseEdges
 * and CopyVersionsToResponse work on the response's update lists. SyncDisabledState can write to
 * both objects. The functions change the bags they are given in place, so the caller has to keep
 * other threads away from them.
 */
#include "modeldeltas.h"

#include <vector>

#include "assertreport.h"
#include "modelparts.h"

namespace Zeplibhelper400::detail::servermodel {

namespace {

// The nested bag under id ready for change, when id holds one that is not
// read-only (a peer's flag: that bag stays as it is).
BagPtr WritableNested(CWireObject& bag, int32_t id) {
  return bag.isBagProp(id) ? siconfig::WritableBag(bag, id) : BagPtr();
}

// source's edges of one kind onto destination's full list; false when the
// destination lacks it.
bool ApplyKind(int32_t id, const CWireObject& source, int32_t updateId, int32_t fullId, CWireObject& destination,
               const char* missingText) {
  // The choice between update and full list is made per kind, so services may come from an update
  // list while containers come from a full one.
  ConstBagPtr edges = siconfig::NestedBag(source, source.isBagProp(updateId) ? updateId : fullId);
  // A source with neither list changes nothing, so this succeeds before the destination is looked
  // at and a missing list there is not reported.
  if (!edges) return true;
  BagPtr target = WritableNested(destination, fullId);
  if (!target) {
    ZEP_REPORT_ASSERTION("false", missingText);
    return false;
  }
  ApplyEdgesDelta(edges.get(), target.get(), id);
  return true;
}

// An update list in incoming filters the response's list. With only a full list in incoming the
// response's list stays untouched, and with neither it is removed.
void PruneKind(CWireObject& response, const CWireObject& incoming, int32_t updateId, int32_t fullId) {
  BagPtr edges = WritableNested(response, updateId);
  if (!edges) return;
  if (ConstBagPtr reference = siconfig::NestedBag(incoming, updateId)) {
    FilterUpdateEdges(edges.get(), reference.get());
  } else if (!incoming.isBagProp(fullId)) {
    response.RemovePropW(updateId);
  }
}

// The two ids differ because the server keeps its edges in the full list and the response reports
// them in the update list.
void CopyKindVersions(const CWireObject& server, int32_t fullId, CWireObject& response, int32_t updateId) {
  ConstBagPtr source = siconfig::NestedBag(server, fullId);
  BagPtr destination = WritableNested(response, updateId);
  if (source && destination) CopyEdgeVersions(source.get(), destination.get());
}

}  // namespace

bool ApplyConfigActualDelta(int32_t id, const CWireObject* source, CWireObject* destination) {
  if (!source) return true;
  if (!destination) return false;
  // Nothing is rolled back: when the containers fail, the service edges already changed stay
  // changed.
  return ApplyKind(id, *source, kUpdateServices, kHostedServices, *destination,
                   "ApplyConfigActualDelta - destination server object has no SI_HOSTED_SERVICES bag; can not apply "
                   "delta.") &&
         ApplyKind(id, *source, kUpdateContainers, kConfiguredContainers, *destination,
                   "ApplyConfigActualDelta - destination server object has no SI_CONFIGURED_CONTAINERS bag; can not "
                   "apply delta.");
}

void ApplyEdgesDelta(const CWireObject* sourceEdges, CWireObject* destinationEdges, int32_t id) {
  // SI_TOTAL has to be present for the list to be used; its value is not compared with anything
  // here.
  if (!sourceEdges || !destinationEdges || !siconfig::ReadLong(*sourceEdges, kTotal)) return;
  for (const ConstBagPtr& edge : ObjectsOf(sourceEdges)) {
    std::optional<int32_t> edgeId = siconfig::ReadLong(*edge, kId);
    if (!edgeId) continue;
    BagPtr target = FindWritableEdgeById(destinationEdges, *edgeId);
    if (!target) continue;
    if (ConstBagPtr value = siconfig::NestedBag(*edge, id)) {
      if (BagPtr copy = siconfig::WritableBag(*target, id)) copy->Set(*value, CWireObject::ePropNone, false);
    }
    // The version moves over even when the source edge holds no bag under id.
    CopyObjectVersion(edge.get(), target.get());
  }
}

void CopyObjectVersion(const CWireObject* source, CWireObject* destination) {
  if (!source || !destination) return;
  if (std::optional<int32_t> version = siconfig::ReadLong(*source, kObjVersion))
    siconfig::WriteLong(*destination, kObjVersion, *version);
}

// With response disabled = true and server target = false, the response's target and the server's
// target both become true and the server's SI_DISABLED becomes true. With response disabled =
// false and target = true, the target stays true and only SI_DISABLED changes, to false.
bool SyncDisabledState(CWireObject* server, CWireObject* response) {
  if (!response) return true;
  if (!server) return false;
  std::optional<bool> responseDisabled = siconfig::ReadBool(*response, kDisabled);
  std::optional<bool> target = siconfig::ReadBool(*server, kDisabledTarget);
  // The defaults never reach an object, because each write below is made only when the value it
  // depends on was read.
  bool d = responseDisabled.value_or(true);
  bool t = target.value_or(true);
  if (responseDisabled) {
    if (target && d != t && d) {
      siconfig::WriteBool(*response, kDisabledTarget, true);
      t = true;
    }
    siconfig::WriteBool(*server, kDisabled, d);
  }
  if (target) siconfig::WriteBool(*server, kDisabledTarget, t);
  return true;
}

void PruneResponseEdges(CWireObject* response, const CWireObject* incoming) {
  if (!response || !incoming) return;
  PruneKind(*response, *incoming, kUpdateContainers, kConfiguredContainers);
  PruneKind(*response, *incoming, kUpdateServices, kHostedServices);
}

// Edges 10, 20 and 30 with a reference naming 10 and 30 end up as 10 at number 1 and 30 at number
// 2, with SI_TOTAL 2. A null reference matches nothing, so the total becomes 0. Edges without
// SI_ID are dropped.
void FilterUpdateEdges(CWireObject* edges, const CWireObject* reference) {
  if (!edges || !siconfig::ReadLong(*edges, kTotal)) return;
  // The edges to keep are collected first and written back after the removal, since renumbering in
  // place could overwrite an edge not yet read.
  std::vector<ConstBagPtr> kept;
  for (const siconfig::ListElement& element : siconfig::ReadNumberedList(*edges).elements) {
    ConstBagPtr edge = siconfig::NestedBag(*edges, element.id);
    if (!edge) continue;
    std::optional<int32_t> id = siconfig::ReadLong(*edge, kId);
    if (id && FindEdgeById(reference, *id)) kept.push_back(edge);
    edges->RemovePropW(element.id);
  }
  int32_t number = 0;
  for (const ConstBagPtr& edge : kept) {
    BagPtr copy = siconfig::FreshBag(*edges, *siconfig::ElementId(++number));
    if (copy) copy->Set(*edge, CWireObject::ePropNone, false);
  }
  siconfig::WriteLong(*edges, kTotal, number);
}

// The response needs its final edges before this call: versions are filled into edges it already
// lists, and none are added.
void CopyVersionsToResponse(const CWireObject* server, CWireObject* response) {
  if (!server || !response) return;
  CopyObjectVersion(server, response);
  CopyKindVersions(*server, kHostedServices, *response, kUpdateServices);
  CopyKindVersions(*server, kConfiguredContainers, *response, kUpdateContainers);
}

void CopyEdgeVersions(const CWireObject* sourceEdges, CWireObject* destinationEdges) {
  if (!sourceEdges || !destinationEdges || !siconfig::ReadLong(*sourceEdges, kTotal)) return;
  for (const ConstBagPtr& edge : ObjectsOf(sourceEdges)) {
    std::optional<int32_t> id = siconfig::ReadLong(*edge, kId);
    if (!id) continue;
    // A server edge that the response does not list is skipped.
    if (BagPtr target = FindWritableEdgeById(destinationEdges, *id)) CopyObjectVersion(edge.get(), target.get());
  }
}

}  // namespace Zeplibhelper400::detail::servermodel
