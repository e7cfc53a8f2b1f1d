#ifndef ZEPFRAMEWORK_SERVERBAGPROPERTIES_H
#define ZEPFRAMEWORK_SERVERBAGPROPERTIES_H

// Property ids of the server and service bags the handlers file (rows of the
// property-name table).

#include <cstdint>

#include <dunlib/swcharstring.h>
#include <zeplibhelper/propwireobject.h>

namespace Zeplibhelper400::detail {

constexpr int32_t kPropName = 3;               // SI_NAME
constexpr int32_t kPropCuid = 20;              // SI_CUID
constexpr int32_t kPropDisabled = 36;          // SI_DISABLED
constexpr int32_t kPropServer = 80;            // SI_SERVER
constexpr int32_t kPropApsName = 183;          // SI_APS_NAME
constexpr int32_t kPropServerKind = 235;       // SI_SERVER_KIND
constexpr int32_t kPropServerIor = 236;        // SI_SERVER_IOR
constexpr int32_t kPropServerIsAlive = 237;    // SI_SERVER_IS_ALIVE
constexpr int32_t kPropServerName = 239;       // SI_SERVER_NAME
constexpr int32_t kPropClusterName = 240;      // SI_CLUSTER_NAME
constexpr int32_t kPropGroupId = 670;          // SI_GROUP_ID
constexpr int32_t kPropServerValid = 697;      // SI_SERVER_VALID
constexpr int32_t kPropServerTimestamp = 698;  // SI_SERVER_TIMESTAMP
constexpr int32_t kPropValue = 1924;           // SI_VALUE
constexpr int32_t kPropService = 2285;         // SI_SERVICE
constexpr int32_t kPropServiceId = 2903;       // SI_SERVICE_ID
constexpr int32_t kPropServerPref = 3237;      // SI_SERVER_PREF

// The text of id in bag; empty when it has none.
inline Dunlib400::SWCharString TextOf(const CPropWireObject& bag, int32_t id) {
  Dunlib400::SWCharString text;
  int32_t flags = 0;
  if (!bag.isStringProp(id) || !bag.GetProperty(id, text, flags)) text.clear();
  return text;
}

// The 32-bit integer under id, or fallback when bag holds none there.
inline int32_t LongOf(const CPropWireObject& bag, int32_t id, int32_t fallback) {
  int32_t value = fallback;
  int32_t flags = 0;
  if (!bag.isLongProp(id) || !bag.GetProperty(id, value, flags)) value = fallback;
  return value;
}

// The bool under id, or fallback when bag holds none there.
inline bool BoolOf(const CPropWireObject& bag, int32_t id, bool fallback) {
  bool value = fallback;
  int32_t flags = 0;
  if (!bag.isBoolProp(id) || !bag.GetProperty(id, value, flags)) value = fallback;
  return value;
}

// Reported alive: SI_SERVER_IS_ALIVE 1 (or a true bool, as bootstrap rows carry it).
inline bool IsReportedAlive(const CPropWireObject& bag) {
  return LongOf(bag, kPropServerIsAlive, 0) == 1 || BoolOf(bag, kPropServerIsAlive, false);
}

}  // namespace Zeplibhelper400::detail

#endif
