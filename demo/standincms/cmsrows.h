#ifndef STANDINCMS_CMSROWS_H
#define STANDINCMS_CMSROWS_H

// The rows that answer a query: the matching objects of the table, in
// SI_NAME order (without letter case), each with only the selected
// properties, as the repository sends them (info_wire_ob3 with the bag's
// version-3 text).
//
// Servers: every server record and the CMS's own record, of the kind and
// name asked (both compared without letter case; "like" takes "%" for any
// run), plus the cluster object (id 4, SI_CLUSTER_NAME) when asked for.
// Groups: the group records of the ids. Services: every service record.
//
// Property kinds: SI_ID, SI_PARENTID and SI_SERVER_IS_ALIVE long; SI_DISABLED
// bool; SI_GROUP_MEMBERS (texts) and SI_SUBGROUPS (longs) member lists
// (SI_TOTAL and "1", "2"...); the others texts. A selected property that an
// object does not have is left out.

#include <vector>

#include <zepinames.h>

#include "cmsquery.h"
#include "cmstable.h"

namespace StandInCms {

constexpr int32_t kClusterObjectId = 4;
constexpr int32_t kServersFolderId = 16;
constexpr int32_t kServicesFolderId = 52;

std::vector<ZEP_ZEPi_info_wire_ob3> AnswerQuery(const Query& query, const Table& table, const ServerRecord& self);

}  // namespace StandInCms

#endif
