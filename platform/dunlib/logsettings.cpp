/*
 * Reads the logger's settings through a lookup function and decides which trace points pass. Each
 * variable is handled alone: a bad one adds a line to `problems`, keeps its default and does not
 * stop the others from being read. An unset variable and an empty one are treated alike.
 */
#include "dunlib/logsettings.h"

#include <cstdlib>
#include <limits>
#include <string_view>

namespace Dunlib400 {
namespace {

// Only `value` is folded to lower case, so `keyword` must be given in lower case. The folding
// covers A to Z and does not depend on the locale.
bool IsKeyword(std::string_view value, std::string_view keyword) {
  if (value.size() != keyword.size()) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != keyword[i]) return false;
  }
  return true;
}

std::optional<int32_t> ParseLevel(std::string_view text) {
  // Ten digits are enough for the largest int32_t and cannot overflow the int64_t sum.
  // "2147483648" passes here but fails the range check below; "-1" fails at its sign.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::vector<std::string> SplitFilter(std::string_view text) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    // An empty part must not be stored: it is found in every source name and would let everything
    // through. " a.cpp, ,b" gives "a.cpp" and "b".
    if (!part.empty()) parts.emplace_back(part);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return parts;
}

std::string Problem(const char* name, std::string_view value, const char* what) {
  std::string text(name);
  text.append("=\"").append(value).append("\" ").append(what);
  return text;
}

}  // namespace

SLogSwitches SLogSwitches::TraceEverything() {
  SLogSwitches switches;
  switches.traceLevel = std::numeric_limits<int32_t>::max();
  return switches;
}

bool SLogSwitches::Traces(int32_t level, const char* file) const {
  // A trace level of 2 passes levels 2, 1 and 0 and stops 3.
  if (!traceLevel || level > *traceLevel) return false;
  if (traceFilter.empty()) return true;
  // A null file counts as an empty name, which no filter part matches. The comparison is
  // case-sensitive, unlike that of the keywords.
  std::string_view source(file ? file : "");
  for (const std::string& part : traceFilter) {
    if (source.find(part) != std::string_view::npos) return true;
  }
  return false;
}

SLogSettings SLogSettings::Read(const std::function<const char*(const char*)>& lookup,
                                std::vector<std::string>& problems) {
  auto value = [&](const char* name) { const char* v = lookup(name); return std::string_view(v ? v : ""); };
  SLogSettings settings;

  std::string_view trace = value("ZEP_TRACE");
  if (!trace.empty() && !IsKeyword(trace, "off")) {
    // A failed parse yields no level, which is the same state as "off".
    settings.switches.traceLevel = ParseLevel(trace);
    if (!settings.switches.traceLevel) problems.push_back(Problem("ZEP_TRACE", trace, "is neither off nor a level; tracing stays off"));
  }

  std::string_view traceFile = value("ZEP_TRACE_FILE");
  // "stderr" is not stored, since an empty traceFile already means standard error.
  if (!IsKeyword(traceFile, "stderr")) settings.traceFile = std::string(traceFile);

  settings.switches.traceFilter = SplitFilter(value("ZEP_TRACE_FILTER"));

  std::string_view assertions = value("ZEP_ASSERT");
  if (IsKeyword(assertions, "off")) {
    settings.switches.assertOn = false;
  } else if (!assertions.empty() && !IsKeyword(assertions, "on")) {
    problems.push_back(Problem("ZEP_ASSERT", assertions, "is neither on nor off; assertions stay on"));
  }

  std::string_view events = value("ZEP_EVENTLOG");
  // Recorded separately because eventTarget alone cannot tell an explicit "syslog" from the
  // default.
  settings.eventTargetChosen = !events.empty();
  if (IsKeyword(events, "off")) {
    settings.eventTarget = EventTarget::Off;
  } else if (!events.empty() && !IsKeyword(events, "syslog")) {
    // Any other text is taken as a path, so this variable never adds a problem here.
    settings.eventTarget = EventTarget::File;
    settings.eventFile = std::string(events);
  }
  return settings;
}

SLogSettings SLogSettings::FromEnvironment(std::vector<std::string>& problems) {
  return Read([](const char* name) { return std::getenv(name); }, problems);
}

}  // namespace Dunlib400
