#ifndef ZEPLIBHELPER_SERVERMODEL_VERSIONCHECK_H
#define ZEPLIBHELPER_SERVERMODEL_VERSIONCHECK_H

// Whether a state-change message is stale: the server object's SI_OBJ_VERSION
// and those of the edges both sides have may not go down. No locks.

#include "modelids.h"

namespace Zeplibhelper400::detail::servermodel {

// True to accept incoming. Without a baseline, an incoming object with a
// version is accepted. Both need a version; the baseline needs both full edge
// lists as nested bags; the incoming edges (the update lists for an update
// message) are checked against them.
bool VersionCheck(const CWireObject* baseline, const CWireObject* incoming);
// No edge of baselineEdges that incomingEdges also has (by SI_ID) has a
// higher version there. A numbered element the baseline lacks, a baseline
// edge without SI_ID and a missing version on a matched pair fail (reported).
bool VersionCheckEdges(const CWireObject& baselineEdges, const CWireObject& incomingEdges);

}  // namespace Zeplibhelper400::detail::servermodel

#endif
