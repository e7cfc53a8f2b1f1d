#ifndef ZEPDEMO_SERVERPICK_H
#define ZEPDEMO_SERVERPICK_H

// The client's choice among the rows of its query, as the server handlers
// choose among cached servers: the request is a ServerSpec (kind, a CMS
// given with its default port, and a criteria text); the rows are filed as
// CPropWireObject bags in a QBSet indexed by SI_NAME, and the spec's criteria,
// parsed into an operator and turned into a query term, pick one of them.

#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <zeplibhelper/wireob.h>

namespace ZepDemo {

// Prints the request and the row its criteria pick; false when none is picked.
bool PickWithCriteria(const std::string& cmsHost, const std::vector<Dunlib400::CSmartRefCountPtr<Zeplibhelper400::CWireObject>>& rows);

}  // namespace ZepDemo

#endif
