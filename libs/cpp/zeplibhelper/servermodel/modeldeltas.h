#ifndef ZEPLIBHELPER_SERVERMODEL_MODELDELTAS_H
#define ZEPLIBHELPER_SERVERMODEL_MODELDELTAS_H

// Merging what a message or a publication changes into the baseline server
// object, and shaping the response object: its disabled state, the edges it
// reports and their versions. Deltas never add edges. No locks.

#include <cstdint>

#include "modelids.h"

namespace Zeplibhelper400::detail::servermodel {

// Property id of every changed service and container edge of source (the
// update lists when source has them, else the full ones) onto the matching
// edge of destination's full lists. True without source; false without
// destination or (reported) when destination lacks a full list source
// changes, or holds it read-only (the containers are then not applied).
// Read-only edges of destination stay as they are.
bool ApplyConfigActualDelta(int32_t id, const CWireObject* source, CWireObject* destination);
// For each source edge with SI_ID that destination has: id (a nested bag)
// copied whole, and SI_OBJ_VERSION.
void ApplyEdgesDelta(const CWireObject* sourceEdges, CWireObject* destinationEdges, int32_t id);
// destination's SI_OBJ_VERSION becomes source's, when source has one.
void CopyObjectVersion(const CWireObject* source, CWireObject* destination);
// The response's disabled state into the server object: a response that
// disables a server whose target says enabled turns both targets true; the
// server's SI_DISABLED follows the response. False only without server.
bool SyncDisabledState(CWireObject* server, CWireObject* response);
// The response's update lists trimmed to the edges the incoming server
// object's update lists name; an update list of a kind the incoming object
// names no edges of (neither form) is removed.
void PruneResponseEdges(CWireObject* response, const CWireObject* incoming);
// Only the edges of reference (by SI_ID) are kept, renumbered from 1.
void FilterUpdateEdges(CWireObject* edges, const CWireObject* reference);
// The server's version and its edges' versions into the response.
void CopyVersionsToResponse(const CWireObject* server, CWireObject* response);
void CopyEdgeVersions(const CWireObject* sourceEdges, CWireObject* destinationEdges);

}  // namespace Zeplibhelper400::detail::servermodel

#endif
