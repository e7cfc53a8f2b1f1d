#ifndef ZEPFRAMEWORK_DIRECTORYPROPERTIES_H
#define ZEPFRAMEWORK_DIRECTORYPROPERTIES_H

// Property ids the directories read and write (rows of the property-name
// table); the group lists are looked up by name.

#include <cstdint>

#include <dunlib/swcharstring.h>
#include <zeplibhelper/propertynames.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400::detail {

constexpr int32_t kPropId = 2;             // SI_ID
constexpr int32_t kPropName = 3;           // SI_NAME
constexpr int32_t kPropTotal = 32;         // SI_TOTAL
constexpr int32_t kPropServerIor = 236;    // SI_SERVER_IOR
constexpr int32_t kPropClusterName = 240;  // SI_CLUSTER_NAME
constexpr int32_t kPropGroupId = 670;      // SI_GROUP_ID

inline int32_t GroupMembersPropertyId() {
  return CWireObject::LookupProperty(Dunlib400::SWCharStringCI(WP_SI_GROUP_MEMBERS_W));
}
inline int32_t SubgroupsPropertyId() {
  return CWireObject::LookupProperty(Dunlib400::SWCharStringCI(WP_SI_SUBGROUPS_W));
}

}  // namespace Zeplibhelper400::detail

#endif
