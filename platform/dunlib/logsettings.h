#ifndef DUNLIB_LOGSETTINGS_H
#define DUNLIB_LOGSETTINGS_H

// The logger's settings and how they are read from the environment:
//   ZEP_TRACE         "off" (default) or a level n: trace points of level <= n are written
//   ZEP_TRACE_FILE    "stderr" (default) or a file that trace lines and assertion reports are appended to
//   ZEP_TRACE_FILTER  comma-separated parts of source-file names; when set, only trace
//                     points whose source contains one of them are written
//   ZEP_ASSERT        "on" (default) or "off"
//   ZEP_EVENTLOG      "syslog" (default), "off", or a file that event records are appended to
// Keywords are case-blind. A value that is not understood leaves its default
// and is reported as a problem.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Dunlib400 {

// What is written: the part a capture (logcapture.h) replaces.
struct SLogSwitches {
  std::optional<int32_t> traceLevel;     // none: tracing off
  std::vector<std::string> traceFilter;  // empty: every source
  bool assertOn = true;

  static SLogSwitches TraceEverything();
  bool Traces(int32_t level, const char* file) const;
};

struct SLogSettings {
  enum class EventTarget { Syslog, File, Off };

  SLogSwitches switches;
  std::string traceFile;  // empty: standard error
  EventTarget eventTarget = EventTarget::Syslog;
  std::string eventFile;
  bool eventTargetChosen = false;  // ZEP_EVENTLOG was set

  // `lookup` gives a variable's value or null when it is unset.
  static SLogSettings Read(const std::function<const char*(const char*)>& lookup, std::vector<std::string>& problems);
  static SLogSettings FromEnvironment(std::vector<std::string>& problems);
};

}  // namespace Dunlib400

#endif
