/*
 * Turns each kind of refusal into a library exception with its own error code and message number,
 * so a client can tell them apart. Control does not come back from these functions, and callers
 * such as CmsLogon rely on that.
 */
#include "cmsrefusal.h"

#include <zeplibhelper/abuse.h>

namespace StandInCms {
namespace {

// Each error code belongs with the message number below it; change them as a pair.
constexpr int16_t kErrorUnknownQuery = 12;
constexpr int32_t kMessageUnknownQuery = 90101;
constexpr int16_t kErrorNotOffered = 13;
constexpr int32_t kMessageNotOffered = 90102;
constexpr int16_t kErrorLogonRefused = 14;
constexpr int32_t kMessageLogonRefused = 90103;
constexpr int16_t kErrorTokenRefused = 15;
constexpr int32_t kMessageTokenRefused = 90104;

}  // namespace

// abuse throws from its constructor; the throw in front tells the compiler.
void RefuseQuery(const char16_t* queryText) {
  // The refused text travels as the message's first parameter.
  throw Zeplibhelper400::abuse(__FILE__, kErrorUnknownQuery, nullptr, kMessageUnknownQuery, queryText, nullptr,
                               nullptr, nullptr);
}

void RefuseOperation(const char16_t* operation) {
  throw Zeplibhelper400::abuse(__FILE__, kErrorNotOffered, nullptr, kMessageNotOffered, operation, nullptr, nullptr,
                               nullptr);
}

// Carries no parameter, so the client does not learn whether the user or the password was wrong.
void RefuseLogon() {
  throw Zeplibhelper400::abuse(__FILE__, kErrorLogonRefused, nullptr, kMessageLogonRefused, nullptr, nullptr, nullptr,
                               nullptr);
}

void RefuseToken() {
  throw Zeplibhelper400::abuse(__FILE__, kErrorTokenRefused, nullptr, kMessageTokenRefused, nullptr, nullptr, nullptr,
                               nullptr);
}

}  // namespace StandInCms
