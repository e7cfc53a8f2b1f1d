/*
 * Sends traces, assertions and events to the newest capture or, without one, to the configured
 * output. One Core holds the settings, captures and open outputs under a mutex; Publish copies the
 * two on/off decisions into atomics that can be read without it. A trace or assertion line is
 * rendered before the mutex is taken, then stored or written under it. Initialize and Terminate
 * are counted, so only the outermost pair changes the configuration.
 */
#include "dunlib/logger.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "dunlib/logcapture.h"
#include "dunlib/logger_impl.h"
#include "dunlib/resmanager.h"
#include "dunlib/resstring.h"
#include "dunlib/szepstring.h"

namespace Dunlib400 {

// Tracing counts as off until the first Publish, which comes from Initialize or from a capture.
std::atomic<bool> g_traceIsOff{true};

namespace {

using detail::CaptureAccess;
using detail::LogFile;
using detail::LogStamp;

constexpr const char* kDefaultIdent = "zep";

std::atomic<bool> g_assertOn{true};

// The state shared by the logging calls; its members are read and changed with the mutex held.
struct Core {
  std::mutex mutex;
  SLogSettings settings;
  std::vector<SLogCapture*> captures;  // the last one is active
  int32_t initCount = 0;
  std::string ident = kDefaultIdent;
  std::unique_ptr<LogFile> traceFile;
  std::unique_ptr<LogFile> eventFile;
  std::unique_ptr<detail::SyslogOutput> syslog;

  SLogCapture* Capture() const { return captures.empty() ? nullptr : captures.back(); }
  const SLogSwitches& Switches() const {
    return captures.empty() ? settings.switches : CaptureAccess::Switches(*captures.back());
  }
  // Must run under the mutex after each change to the captures or settings; otherwise the atomics
  // keep answering for the old switches.
  void Publish() {
    g_traceIsOff.store(!Switches().traceLevel.has_value());
    g_assertOn.store(Switches().assertOn);
  }
  // Without a trace file, because none was set or it failed to open, lines go to standard error.
  LogFile& TraceOutput() { return traceFile ? *traceFile : LogFile::StandardError(); }
};

// Never destroyed: trace points may run while static objects are torn down.
Core& TheCore() {
  static Core* core = new Core;
  return *core;
}

// The views borrow the texts, which must outlive the result.
std::vector<std::u16string_view> Views(const SWCharString* texts, size_t count) {
  std::vector<std::u16string_view> views;
  views.reserve(count);
  for (size_t i = 0; i < count; ++i) views.push_back(texts[i].view());
  return views;
}

void WriteTrace(STraceRecord record) {
  // Rendered first because the record may be moved into a capture below, and to keep this work out
  // of the lock.
  std::string line = detail::RenderTrace(LogStamp::Now(), record);
  Core& core = TheCore();
  std::lock_guard<std::mutex> lock(core.mutex);
  if (SLogCapture* capture = core.Capture()) {
    CaptureAccess::Add(*capture, std::move(record));
    return;
  }
  core.TraceOutput().WriteLine(line);
}

std::string ProgramName(const SIArray<SAnsiString>& args) {
  if (args.empty() || args[0].isEmpty()) return kDefaultIdent;
  const std::string& path = args[0].str();
  size_t slash = path.find_last_of('/');
  // "/usr/bin/zepd" gives "zepd"; a path ending in "/" leaves nothing and falls back to the
  // default.
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() ? kDefaultIdent : name;
}

std::unique_ptr<LogFile> OpenOutput(const std::string& path, const char* setting, std::vector<std::string>& problems) {
  std::string error;
  std::unique_ptr<LogFile> file = LogFile::Open(path, error);
  // The null result is kept as the output, and the writers take it to mean standard error.
  if (!file) problems.push_back(std::string(setting) + ": cannot open " + error + "; writing to standard error");
  return file;
}

}  // namespace

namespace detail {

std::u16string TraceParam::Decimal(int64_t n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string TraceParam::Decimal(uint64_t n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

void WriteEvent(int32_t level, int32_t category, uint32_t messageId, const SWCharString* params, size_t count,
                EventEcho echo) {
  SEventRecord record;
  record.level = level;
  record.category = category;
  record.messageId = messageId;
  record.params.assign(params, params + count);
  std::vector<std::u16string_view> views = Views(params, count);
  // The message is looked up and filled in before the core mutex is taken.
  record.text = SResString::Substitute(SResManager::LoadStringW(messageId).view(), views.data(), views.size());
  LogStamp stamp = LogStamp::Now();

  Core& core = TheCore();
  std::lock_guard<std::mutex> lock(core.mutex);
  if (SLogCapture* capture = core.Capture()) {
    CaptureAccess::Add(*capture, std::move(record));
    return;
  }
  // Echoing needs a target that is unset or Off. With Off, the switch below then returns without
  // writing a second time.
  const bool noTargetChosen =
      !core.settings.eventTargetChosen || core.settings.eventTarget == SLogSettings::EventTarget::Off;
  if (echo == EventEcho::WhenNoTargetChosen && noTargetChosen)
    LogFile::StandardError().WriteLine(RenderEvent(stamp, record));
  switch (core.settings.eventTarget) {
    case SLogSettings::EventTarget::Off:
      return;
    case SLogSettings::EventTarget::File:
      (core.eventFile ? *core.eventFile : LogFile::StandardError()).WriteLine(RenderEvent(stamp, record));
      return;
    case SLogSettings::EventTarget::Syslog:
      // Opened by the first event that needs it, with the program name known by then; Terminate
      // closes it.
      if (!core.syslog) core.syslog = std::make_unique<SyslogOutput>(core.ident);
      core.syslog->Write(level, RenderEventBody(record));
      return;
  }
}

void InstallCapture(SLogCapture* capture) {
  Core& core = TheCore();
  std::lock_guard<std::mutex> lock(core.mutex);
  core.captures.push_back(capture);
  core.Publish();
}

void RemoveCapture(SLogCapture* capture) {
  Core& core = TheCore();
  std::lock_guard<std::mutex> lock(core.mutex);
  // Searches for the pointer instead of popping the last entry, so captures may end in any order.
  // With A and B installed, removing A leaves B active.
  for (auto it = core.captures.begin(); it != core.captures.end(); ++it) {
    if (*it == capture) {
      core.captures.erase(it);
      break;
    }
  }
  core.Publish();
}

}  // namespace detail

bool ShouldTrace_slowpath(int32_t level, const char* file, int32_t line) {
  Core& core = TheCore();
  std::lock_guard<std::mutex> lock(core.mutex);
  // The query is recorded before the decision, so a capture also sees the trace points that its
  // switches turn down.
  if (SLogCapture* capture = core.Capture()) CaptureAccess::Add(*capture, STraceQuery{level, file ? file : "", line});
  return core.Switches().Traces(level, file);
}

void STraceObj::Write(std::u16string_view text, const detail::TraceParam* params, size_t count) const {
  std::vector<std::u16string_view> views;
  views.reserve(count);
  for (size_t i = 0; i < count; ++i) views.push_back(params[i].view());
  WriteTrace(STraceRecord{level_, file_ ? file_ : "", line_, SResString::Substitute(text, views.data(), count)});
}

void STraceMsg(int32_t level, const char* file, int32_t line, const SWCharString& text) {
  WriteTrace(STraceRecord{level, file ? file : "", line, text});
}

// Relaxed order is enough, as the flag guards no other data.
bool ShouldAssert() noexcept { return g_assertOn.load(std::memory_order_relaxed); }

void SAssert(const char* file, int32_t line, const char* expression, const char* message) {
  // Tested before the texts are converted, so a disabled assertion costs one load. The overload
  // below tests again because it can be called directly.
  if (!ShouldAssert()) return;
  SAssert(file, line, SZEPString::FromNarrowWire(expression).view(), SZEPString::FromNarrowWire(message).view());
}

void SAssert(const char* file, int32_t line, std::u16string_view expression, std::u16string_view message) {
  if (!ShouldAssert()) return;
  SAssertRecord record{file ? file : "", line, SWCharString(expression), SWCharString(message)};
  // Must precede the move of the record into a capture.
  std::string text = detail::RenderAssertion(LogStamp::Now(), record);
  Core& core = TheCore();
  std::lock_guard<std::mutex> lock(core.mutex);
  if (SLogCapture* capture = core.Capture()) {
    CaptureAccess::Add(*capture, std::move(record));
    return;
  }
  core.TraceOutput().WriteLine(text);
}

bool SLogger::Initialize(const SIArray<SAnsiString>& args) {
  std::vector<std::string> problems;
  SLogSettings settings = SLogSettings::FromEnvironment(problems);
  Core& core = TheCore();
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    // A nested call only raises the count: the settings it read, their problems and its arguments
    // are dropped, and it returns true.
    if (core.initCount++ > 0) return true;
    core.ident = ProgramName(args);
    if (!settings.traceFile.empty()) core.traceFile = OpenOutput(settings.traceFile, "ZEP_TRACE_FILE", problems);
    if (settings.eventTarget == SLogSettings::EventTarget::File) {
      core.eventFile = OpenOutput(settings.eventFile, "ZEP_EVENTLOG", problems);
    }
    // Moved only after the outputs are opened, since opening reads the paths from the local
    // settings.
    core.settings = std::move(settings);
    core.Publish();
  }
  // Reported after the lock is released. A problem makes the result false, yet the logger stays
  // initialised and still needs its Terminate.
  for (const std::string& problem : problems) LogFile::StandardError().WriteLine("logger: " + problem);
  return problems.empty();
}

void SLogger::Terminate() {
  Core& core = TheCore();
  std::lock_guard<std::mutex> lock(core.mutex);
  // After two Initialize calls, the first Terminate stops here with the count at 1 and the second
  // goes on. A surplus call does nothing.
  if (core.initCount == 0 || --core.initCount > 0) return;
  core.traceFile.reset();
  core.eventFile.reset();
  core.syslog.reset();
  core.settings = SLogSettings();
  core.ident = kDefaultIdent;
  // If a capture is still installed, its switches stay in force; otherwise the default settings
  // apply.
  core.Publish();
}

}  // namespace Dunlib400
