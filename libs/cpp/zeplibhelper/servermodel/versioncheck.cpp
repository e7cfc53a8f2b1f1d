/*
 * Decides whether an incoming server object is at least as new as the baseline. VersionCheck
 * compares the objects' own versions, then hands the container edges and after them the service
 * edges to VersionCheckEdges; the first failure settles the answer. Both sides are only read, so a
 * caller can test a message before storing any of it.
 */
#include "versioncheck.h"

#include <dunlib/logger.h>

#include "assertreport.h"
#include "modelparts.h"

namespace Zeplibhelper400::detail::servermodel {

namespace {

constexpr const char* kMalformedEdges = "VersionCheckEdges - malformed array property bag of edges";
constexpr const char* kMalformedExpression = "baselineEdges.isExistingPropName( name )";

// The incoming edges of one kind against the baseline's full list.
bool EdgesPass(const CWireObject& baseline, int32_t baselineId, const ConstBagPtr& incomingEdges) {
  // The caller must have made sure that baselineId names a nested bag, since the pointer is
  // dereferenced as soon as there are incoming edges. Without incoming edges of this kind there is
  // nothing to compare.
  ConstBagPtr baselineEdges = siconfig::NestedBag(baseline, baselineId);
  if (!incomingEdges || VersionCheckEdges(*baselineEdges, *incomingEdges)) return true;
  STRACE(0, u"VersionCheck - edges version check failed; version check failed.");
  return false;
}

}  // namespace

bool VersionCheck(const CWireObject* baseline, const CWireObject* incoming) {
  if (!baseline) {
    if (incoming) return siconfig::ReadLong(*incoming, kObjVersion).has_value();
    ZEP_REPORT_ASSERTION("0", "VersionCheck - baseline object and new object are both NULL; can not perform version check.");
    return false;
  }
  if (!incoming) return false;
  std::optional<int32_t> baselineVersion = siconfig::ReadLong(*baseline, kObjVersion);
  std::optional<int32_t> incomingVersion = siconfig::ReadLong(*incoming, kObjVersion);
  if (!baselineVersion || !incomingVersion) return false;
  // Equal versions pass: 5 against 5 is accepted, a baseline of 6 against 5 is not.
  if (*baselineVersion > *incomingVersion) {
    STRACE(0, u"VersionCheck - existing property bag has higher version than incoming one; version check failed.");
    return false;
  }
  if (!siconfig::NestedBag(*baseline, kConfiguredContainers)) {
    if (!baseline->isExistingPropName(kConfiguredContainers))
      ZEP_REPORT_ASSERTION("false", "VersionCheck - baseline server bag is missing its container edges; version check failed.");
    return false;
  }
  if (!EdgesPass(*baseline, kConfiguredContainers, ContainerEdgesOf(*incoming))) return false;
  if (!siconfig::NestedBag(*baseline, kHostedServices)) return false;
  return EdgesPass(*baseline, kHostedServices, ServiceEdgesOf(*incoming));
}

bool VersionCheckEdges(const CWireObject& baselineEdges, const CWireObject& incomingEdges) {
  siconfig::NumberedList list = siconfig::ReadNumberedList(baselineEdges);
  int32_t expected = 1;
  // Walks the baseline's edges, so an edge that exists only in the incoming list is not looked at.
  for (const siconfig::ListElement& element : list.elements) {
    if (element.number != expected++) break;  // an element before this one is missing
    ConstBagPtr edge = siconfig::NestedBag(baselineEdges, element.id);
    // An element that is no nested bag still takes up its number but has no version to compare.
    if (!edge) continue;
    std::optional<int32_t> id = siconfig::ReadLong(*edge, kId);
    if (!id) {
      ZEP_REPORT_ASSERTION("false", "VersionCheckEdges - malformed edge bag; missing SI_ID");
      return false;
    }
    ConstBagPtr incomingEdge = FindEdgeById(&incomingEdges, *id);
    if (!incomingEdge) continue;
    std::optional<int32_t> incomingVersion = siconfig::ReadLong(*incomingEdge, kObjVersion);
    if (!incomingVersion) {
      ZEP_REPORT_ASSERTION("false", "VersionCheckEdges - incoming edge is missing its SI_OBJ_VERSION");
      return false;
    }
    std::optional<int32_t> baselineVersion = siconfig::ReadLong(*edge, kObjVersion);
    if (!baselineVersion) {
      ZEP_REPORT_ASSERTION("false", "VersionCheckEdges - baseline edge is missing its SI_OBJ_VERSION");
      return false;
    }
    if (*baselineVersion > *incomingVersion) return false;
  }
  // Reached after the break above as well: elements 1, 2 and 4 stop the loop at 4, where 3 was
  // expected, and the list fails here. A stale edge ahead of the gap has already failed it without
  // a report.
  if (list.HasGaps()) {
    ZEP_REPORT_ASSERTION(kMalformedExpression, kMalformedEdges);
    return false;
  }
  return true;
}

}  // namespace Zeplibhelper400::detail::servermodel
