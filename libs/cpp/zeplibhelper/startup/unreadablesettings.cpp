/*
 * Keeps a process-wide set of path and reason pairs and writes an event-log record when a pair is
 * new to it.
 */
#include "unreadablesettings.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <dunlib/logger.h>
#include <dunlib/swcharstring.h>
#include <dunlib/unicode.h>

#include "startupmessageids.h"

namespace Zeplibhelper400::detail {

namespace {

// A path need not be UTF-8; what is not becomes U+FFFD.
Dunlib400::SWCharString Wide(const std::string& text) {
  return Dunlib400::SWCharString(Dunlib400::Utf8ToUtf16Lossy(text));
}

}  // namespace

void LogUnreadableSettings(const Dunlib400::SRegistryException& error) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, std::string>> reported;
  {
    // Lookup and insertion happen under one lock, so two threads with the same pair cannot both
    // log it. The lock ends before the log call.
    std::lock_guard<std::mutex> lock(mutex);
    if (!reported.emplace(error.getPath(), error.getReason()).second) return;
  }
  Dunlib400::SLog(1, kEventCategorySettings, kEventRegistryUnreadable, Wide(error.getPath()), Wide(error.getReason()));
}

}  // namespace Zeplibhelper400::detail
