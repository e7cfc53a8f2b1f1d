#ifndef ZEPLIBHELPER_SERVERFACTORY_FACTORYMESSAGES_H
#define ZEPLIBHELPER_SERVERFACTORY_FACTORYMESSAGES_H

// The server factory's message resources and its event-log records
// (message 34200, category 14, one parameter).

#include <cstdint>
#include <string_view>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

constexpr uint32_t RES_NO_SOCKET = 46301;
constexpr uint32_t RES_NAMING_SERVICE = 46303;
constexpr uint32_t RES_ALREADY_BOUND = 46304;
constexpr uint32_t RES_UNREACHABLE = 46309;
constexpr uint32_t RES_BOUND = 46310;
constexpr uint32_t RES_ADDRESS_REFUSED = 46311;
constexpr uint32_t RES_NOT_REGISTERED = 46327;
constexpr uint32_t RES_INVALID_NAME = 46330;
constexpr uint32_t RES_PORT_IN_USE = 49600;

constexpr int32_t EVENT_ERROR = 0;
constexpr int32_t EVENT_INFORMATION = 3;

// Resource id with "%1" = param.
Dunlib400::SWCharString FactoryMessage(uint32_t id, std::u16string_view param = {});
void LogRegistration(int32_t level, const Dunlib400::SWCharString& text);

}  // namespace Zeplibhelper400::detail

#endif
