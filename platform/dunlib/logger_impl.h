#ifndef DUNLIB_LOGGER_IMPL_H
#define DUNLIB_LOGGER_IMPL_H

// Inside the logger: the one-line text forms of the records and the outputs
// they are written to (logoutput_posix.cpp).
//
// Line forms (UTF-8; control characters escaped as \n, \r, \t or \xHH; inside
// quotes also \" and \\):
//   <time> <pid>:<tid> TRACE <level> <file>:<line> <text>
//   <time> <pid>:<tid> ASSERT <file>:<line> expression="<expr>" message="<message>"
//   <time> <pid>:<tid> EVENT level=<l> category=<c> message=<id> text="<text>" params=["<p1>",...]
// <time> is UTC, 2024-05-17T08:15:02.123Z; <file> is the source's last path
// element. Syslog gets the EVENT line from "EVENT" on.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dunlib/logrecords.h"
#include "dunlib/logsettings.h"

namespace Dunlib400 {

class SLogCapture;

namespace detail {

// The logger's side of a capture (logcapture.cpp): its switches and the adding of records.
struct CaptureAccess {
  static const SLogSwitches& Switches(const SLogCapture& capture);
  static void Add(SLogCapture& capture, STraceRecord record);
  static void Add(SLogCapture& capture, SAssertRecord record);
  static void Add(SLogCapture& capture, SEventRecord record);
  static void Add(SLogCapture& capture, STraceQuery query);
};

// Make a capture the active one, and take it out again (logger.cpp).
void InstallCapture(SLogCapture* capture);
void RemoveCapture(SLogCapture* capture);

struct LogStamp {
  std::chrono::system_clock::time_point time;
  uint32_t processId = 0;
  uint64_t threadId = 0;

  static LogStamp Now();
};

std::string RenderTrace(const LogStamp& stamp, const STraceRecord& record);
std::string RenderAssertion(const LogStamp& stamp, const SAssertRecord& record);
std::string RenderEventBody(const SEventRecord& record);
std::string RenderEvent(const LogStamp& stamp, const SEventRecord& record);

std::string FormatUtcTime(std::chrono::system_clock::time_point time);

// Whole lines appended to standard error or to a file; each line is one write.
class LogFile {
 public:
  static LogFile& StandardError();
  // Appends to `path`, created 0600 when missing (an existing file keeps its
  // mode). Null, with `error` saying why, when it cannot be opened, is a
  // symbolic link, a FIFO, a socket or anything else that is neither a regular
  // file of this process's user nor a character device (such as /dev/null).
  static std::unique_ptr<LogFile> Open(const std::string& path, std::string& error);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void WriteLine(std::string_view line);

 private:
  LogFile(int fd, bool owned) : fd_(fd), owned_(owned) {}

  int fd_;
  bool owned_;
};

// The system log, opened with `ident` for as long as this object lives.
class SyslogOutput {
 public:
  explicit SyslogOutput(std::string ident);
  ~SyslogOutput();
  SyslogOutput(const SyslogOutput&) = delete;
  SyslogOutput& operator=(const SyslogOutput&) = delete;

  // Level 0 is an error, 1 a warning, 2 a notice, 3 and above information.
  void Write(int32_t level, const std::string& line);

 private:
  std::string ident_;
};

}  // namespace detail
}  // namespace Dunlib400

#endif
