#ifndef ZEPFRAMEWORK_REBUILDCANHELP_H
#define ZEPFRAMEWORK_REBUILDCANHELP_H

// Whether rebuilding a handler's cache could change its answer for a spec.
// Not when the handler refuses the spec's criteria (they do not parse): its
// lookups then find nothing whatever the cache holds, so the controller
// answers the miss from the cache, under the read lock, without asking the
// directory. A handler that is no AbstractServerHandler is always rebuilt.

#include <zepframework/abstractserverhandler.h>
#include <zepframework/iserverhandler.h>

namespace Zeplibhelper400::detail {

inline bool RebuildCanHelp(IServerHandler& handler, const ServerSpec::Ptr& spec) {
  auto* base = dynamic_cast<AbstractServerHandler*>(&handler);
  return !base || base->criteriaApply(spec);
}

}  // namespace Zeplibhelper400::detail

#endif
