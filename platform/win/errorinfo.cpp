/*
 * Keeps an optional error record for the calling thread and a process-wide table of ProgIDs keyed
 * by class id. A record is stored as a copy and handed out once, after which the thread has none.
 * The table is reached through one accessor, and both its lookup and its update hold the table's
 * mutex until they return.
 */
#include "win/errorinfo.h"

#include <map>
#include <mutex>
#include <optional>
#include <cstring>

namespace {

thread_local std::optional<ErrorInfo> t_errorInfo;

// Gives the map a strict order that agrees with operator== on GUID, as both compare the raw bytes.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const noexcept {
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
  }
};

struct ProgIdTable {
  std::mutex lock;
  std::map<GUID, std::u16string, GuidLess> progIds;
};

// Built on first use, so a registration made during static initialisation still finds a
// constructed table.
ProgIdTable& Table() {
  static ProgIdTable table;
  return table;
}

}  // namespace

HRESULT SetErrorInfo(uint32_t, const ErrorInfo* info) {
  if (info == nullptr)
    t_errorInfo.reset();
  else
    t_errorInfo = *info;
  return S_OK;
}

HRESULT GetErrorInfo(uint32_t, ErrorInfo* info) {
  if (!t_errorInfo) return S_FALSE;
  // A null info still uses up the record: the reset below runs either way.
  if (info != nullptr) *info = *t_errorInfo;
  t_errorInfo.reset();
  return S_OK;
}

HRESULT ProgIDFromCLSID(const CLSID& clsid, std::u16string* progId) {
  ProgIdTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const auto found = table.progIds.find(clsid);
  if (found == table.progIds.end()) return REGDB_E_CLASSNOTREG;
  if (progId != nullptr) *progId = found->second;
  return S_OK;
}

void RegisterProgID(const CLSID& clsid, std::u16string_view progId) {
  ProgIdTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  if (progId.empty())
    table.progIds.erase(clsid);
  else
    table.progIds[clsid] = std::u16string(progId);
}
