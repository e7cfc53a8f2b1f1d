#ifndef ZEPLIBHELPER_STARTUPMESSAGEIDS_H
#define ZEPLIBHELPER_STARTUPMESSAGEIDS_H

// Resource ids and event-log values of the ORB start-up.

#include <cstdint>

namespace Zeplibhelper400::detail {

inline constexpr uint32_t kMsgSslMissingArgument = 61834;  // %1 option name
inline constexpr uint32_t kMsgSslLoadingFile = 61835;      // %1 path, %2 detail
inline constexpr uint32_t kMsgSslBadKey = 61836;
inline constexpr uint32_t kMsgSslBadCipher = 61837;
inline constexpr uint32_t kMsgSslBadCertificate = 61838;
inline constexpr uint32_t kMsgHostAddressMismatch = 65249;  // %1 canonical, %2 host, %3/%4 their addresses

inline constexpr int32_t kEventCategoryHostAddress = 28;
inline constexpr uint32_t kEventHostAddressMismatch = 35730;  // %1 the text of message 65249
inline constexpr uint32_t kEventSocksNotRouted = 35731;

inline constexpr int32_t kEventCategorySettings = 29;
inline constexpr uint32_t kEventRegistryUnreadable = 35732;  // %1 the file or key, %2 the reason

}  // namespace Zeplibhelper400::detail

#endif
