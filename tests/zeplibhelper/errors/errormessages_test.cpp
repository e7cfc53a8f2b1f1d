// Every message id the error model and the framework use has a text of its own
// in the default locale, not the placeholder of an unknown id.
#include <dunlib/resmanager.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../../../libs/cpp/zeplibhelper/startup/startupmessageids.h"

using namespace Dunlib400;

namespace {

std::vector<uint32_t> IdsOfTheErrorModel() {
  std::vector<uint32_t> ids = {
#define ZEP_SYSTEM_EXCEPTION(name, code, id) id,
#include "../../../libs/cpp/zeplibhelper/errors/corbasystemexceptions.def"
#undef ZEP_SYSTEM_EXCEPTION
#define ZEP_SOCKS_REPLY(reply, id) id,
#include "../../../libs/cpp/zeplibhelper/errors/socksreplies.def"
#undef ZEP_SOCKS_REPLY
#define ZEP_MESSAGE_ID(name, id) id,
#include "../../../libs/cpp/zeplibhelper/errors/errormessageids.def"
#undef ZEP_MESSAGE_ID
  };
  return ids;
}

// Passed by the framework's raisers with ZEPFrameworkException, and the event-log message.
const uint32_t kFrameworkIds[] = {61300, 61301, 61302, 61303, 61304, 61305, 61306, 61307, 61308,
                                  61309, 61310, 61311, 61312, 42010, 42502, 65034, 34700};

// The start-up stages' messages and event records.
const uint32_t kStartupIds[] = {
    Zeplibhelper400::detail::kMsgSslMissingArgument, Zeplibhelper400::detail::kMsgSslLoadingFile,
    Zeplibhelper400::detail::kMsgSslBadKey,          Zeplibhelper400::detail::kMsgSslBadCipher,
    Zeplibhelper400::detail::kMsgSslBadCertificate,  Zeplibhelper400::detail::kMsgHostAddressMismatch,
    Zeplibhelper400::detail::kEventHostAddressMismatch, Zeplibhelper400::detail::kEventSocksNotRouted,
    Zeplibhelper400::detail::kEventRegistryUnreadable};

void ExpectText(uint32_t id) {
  SCOPED_TRACE(id);
  const SWCharString text = SResManager::LoadStringW(id, 1033);
  EXPECT_FALSE(text.isEmpty());
  EXPECT_FALSE(text.startsWith(u"[message "));
}

}  // namespace

TEST(SResManager, EveryFixedErrorMessageIdHasText) {
  for (uint32_t id : IdsOfTheErrorModel()) ExpectText(id);
  for (uint32_t id : kFrameworkIds) ExpectText(id);
  for (uint32_t id : kStartupIds) ExpectText(id);
}

TEST(SResManager, ComputedBatchFailureIdsFallBackToThePlaceholder) {
  EXPECT_EQ(SResManager::LoadStringW(48161, 1033), u"[message 48161]");
}
