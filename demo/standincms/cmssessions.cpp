/*
 * Maps random session ids to running numbers under one mutex, and admits URIs by looking their id
 * up there.
 */
#include "cmssessions.h"

#include "cmsrandom.h"

namespace StandInCms {
namespace {

constexpr std::size_t kIdBytes = 16;
constexpr std::u16string_view kSessionProperty = u"SI_SESSIONID=";

}  // namespace

std::string CmsSessions::Open() {
  const std::string id = Hex(RandomBytes(kIdBytes));
  std::lock_guard<std::mutex> lock(mutex_);
  // Entries are not removed, so size plus one gives 1, 2, 3 without repeats.
  numbers_.emplace(std::u16string(id.begin(), id.end()), numbers_.size() + 1);
  return id;
}

std::optional<std::string> CmsSessions::Label(std::u16string_view id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = numbers_.find(id);
  if (found == numbers_.end()) return std::nullopt;
  return "session #" + std::to_string(found->second);
}

bool CmsSessions::Admits(std::u16string_view uri) const {
  if (uri.find(kSessionProperty) == std::u16string_view::npos) return true;
  // Label takes the mutex itself; locking it here too would deadlock.
  return Label(uri.substr(uri.rfind(u'=') + 1)).has_value();
}

}  // namespace StandInCms
