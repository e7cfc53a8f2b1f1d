#ifndef DUNLIB_LOGGER_H
#define DUNLIB_LOGGER_H

// The host's logger: trace points, assertion reports and the event log.
//
// A trace point tests the global off flag, then asks ShouldTrace_slowpath
// for its level, source and line, and only then evaluates its parameters and
// formats its text ("%1", "%2"... as in SResString):
//
//   STRACE(0, u"CWireObject::InitializeStaticPropertyMap() - reference count: %1", count);
//   STRACE_SOURCE("RawCMSDirectory", 0, u"Query from cms: %1", query);
//
// Parameters are wide texts or integers. Assertions are reports: SAssert
// writes the place, the expression and a message when assertions are on, and
// returns. SLog writes one event-log record: level, category, message id and
// up to ten wide parameters.
//
// Settings come from the environment when SLogger::Initialize runs (see
// logsettings.h); before that, tracing is off, assertions are on and events
// go to syslog. SLogCapture (logcapture.h) redirects everything for tests.
//
// Every function here may be called from any thread. Lock order: the resource
// manager's lock before the logger's lock before a capture's lock; the logger
// calls nothing while holding its lock but its outputs.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "dunlib/containers.h"
#include "dunlib/narrowstring.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

// True while no trace point of any level or source is to be written.
extern std::atomic<bool> g_traceIsOff;

bool ShouldTrace_slowpath(int32_t level, const char* file, int32_t line);

namespace detail {

// One parameter of a trace text: a wide text (borrowed) or an integer (its decimal text).
class TraceParam {
 public:
  TraceParam(std::u16string_view text) noexcept : view_(text) {}
  TraceParam(const SWCharString& text) noexcept : view_(text.view()) {}
  TraceParam(const char16_t* text) noexcept : view_(text ? text : u"") {}
  template <class N, std::enable_if_t<std::is_integral_v<N> && !std::is_same_v<N, bool> &&
                                          !std::is_same_v<N, char> && !std::is_same_v<N, char16_t> &&
                                          !std::is_same_v<N, char32_t> && !std::is_same_v<N, wchar_t>,
                                      int> = 0>
  TraceParam(N number) : owned_(Decimal(static_cast<std::conditional_t<std::is_signed_v<N>, int64_t, uint64_t>>(number))),
                         view_(owned_) {}
  TraceParam(const TraceParam&) = delete;
  TraceParam& operator=(const TraceParam&) = delete;

  std::u16string_view view() const noexcept { return view_; }

 private:
  static std::u16string Decimal(int64_t n);
  static std::u16string Decimal(uint64_t n);

  std::u16string owned_;
  std::u16string_view view_;
};

enum class EventEcho { Never, WhenNoTargetChosen };
void WriteEvent(int32_t level, int32_t category, uint32_t messageId, const SWCharString* params, size_t count,
                EventEcho echo = EventEcho::Never);

}  // namespace detail

// Formats and writes one trace line; it does not test the switches (the trace point has).
class STraceObj {
 public:
  STraceObj(int32_t level, const char* file, int32_t line) noexcept : level_(level), file_(file), line_(line) {}

  template <class... P>
  void Trace(std::u16string_view text, const P&... params) const {
    const detail::TraceParam list[] = {detail::TraceParam(params)..., detail::TraceParam(u"")};
    Write(text, list, sizeof...(P));
  }

 private:
  void Write(std::u16string_view text, const detail::TraceParam* params, size_t count) const;

  int32_t level_;
  const char* file_;
  int32_t line_;
};

// Writes `text` as it stands as one trace line; it does not test the switches.
void STraceMsg(int32_t level, const char* file, int32_t line, const SWCharString& text);

#define STRACE_SOURCE(source, level, ...)                                               \
  do {                                                                                  \
    if (!::Dunlib400::g_traceIsOff.load(std::memory_order_relaxed) &&                   \
        ::Dunlib400::ShouldTrace_slowpath((level), (source), __LINE__)) {               \
      ::Dunlib400::STraceObj((level), (source), __LINE__).Trace(__VA_ARGS__);           \
    }                                                                                   \
  } while (false)
#define STRACE(level, ...) STRACE_SOURCE(__FILE__, level, __VA_ARGS__)

bool ShouldAssert() noexcept;
// Report a failed assertion when assertions are on; always returns. Null texts count as empty.
void SAssert(const char* file, int32_t line, const char* expression, const char* message = nullptr);
void SAssert(const char* file, int32_t line, std::u16string_view expression, std::u16string_view message = {});

constexpr size_t kMaxEventParams = 10;

// One event-log record. Its text is the message `messageId` of the default
// locale with the parameters filled in; the record keeps the parameters too.
template <class... P>
void SLog(int32_t level, int32_t category, uint32_t messageId, const P&... params) {
  static_assert(sizeof...(P) <= kMaxEventParams, "an event-log record takes at most ten parameters");
  const SWCharString list[] = {SWCharString(params)..., SWCharString()};
  detail::WriteEvent(level, category, messageId, list, sizeof...(P));
}

// SLog for a record the host must not miss (a start-up that fails, a
// setting that had to be replaced): while the host has chosen no event
// target (ZEP_EVENTLOG unset, or "off") the record goes to standard error too.
template <class... P>
void SLogVisible(int32_t level, int32_t category, uint32_t messageId, const P&... params) {
  static_assert(sizeof...(P) <= kMaxEventParams, "an event-log record takes at most ten parameters");
  const SWCharString list[] = {SWCharString(params)..., SWCharString()};
  detail::WriteEvent(level, category, messageId, list, sizeof...(P), detail::EventEcho::WhenNoTargetChosen);
}

class SLogger {
 public:
  // Reads the settings from the environment and opens the outputs. Calls
  // nest: the first one configures, the matching last Terminate closes.
  // False when a setting was not understood (its default is used then and the
  // problem is written to standard error).
  static bool Initialize(const SIArray<SAnsiString>& args);
  // Closes the outputs and returns to the settings before Initialize.
  static void Terminate();
};

}  // namespace Dunlib400

#endif
