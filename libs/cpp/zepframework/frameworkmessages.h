#ifndef ZEPFRAMEWORK_FRAMEWORKMESSAGES_H
#define ZEPFRAMEWORK_FRAMEWORKMESSAGES_H

// The message resources of the framework's failures (texts in the utility
// library's resource file), one name each.

#include <cstdint>

namespace Zeplibhelper400 {
namespace detail {

constexpr uint32_t kMsgSessionLost = 61300;
constexpr uint32_t kMsgCommunication = 61301;
constexpr uint32_t kMsgBadService = 61302;
constexpr uint32_t kMsgNoReference = 61303;
constexpr uint32_t kMsgServerError = 61304;
constexpr uint32_t kMsgNoServerGroup = 61305;
constexpr uint32_t kMsgUnreachable = 61306;
constexpr uint32_t kMsgNoServer = 61307;
constexpr uint32_t kMsgInvalidPort = 61308;
constexpr uint32_t kMsgFactoryDown = 61309;
constexpr uint32_t kMsgManualRetry = 61310;
constexpr uint32_t kMsgReconnectFailed = 61311;
constexpr uint32_t kMsgNotRecoverable = 61312;
constexpr uint32_t kMsgUpgradeRefused = 61313;
constexpr uint32_t kMsgQueryTooLarge = 61314;

// Event records of the service manager's start (category 29, the settings).
constexpr int32_t kEventCategorySettings = 29;
constexpr uint32_t kEventManagerNotStarted = 35733;  // %1 the registry file, %2 the reason
constexpr uint32_t kEventKVRValueReplaced = 35734;   // %1 the value's name, %2 its text, %3 what is used

}  // namespace detail
}  // namespace Zeplibhelper400

#endif
