#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "dunlib/logger_impl.h"

namespace Dunlib400 {
namespace detail {

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

LogFile& LogFile::StandardError() {
  static LogFile* standardError = new LogFile(STDERR_FILENO, false);
  return *standardError;
}

std::unique_ptr<LogFile> LogFile::Open(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<LogFile>(new LogFile(fd, true));
}

LogFile::~LogFile() {
  if (owned_) ::close(fd_);
}

void LogFile::WriteLine(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  const char* p = whole.data();
  size_t left = whole.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report a failing log
    p += n;
    left -= static_cast<size_t>(n);
  }
}

SyslogOutput::SyslogOutput(std::string ident) : ident_(std::move(ident)) {
  ::openlog(ident_.c_str(), LOG_PID, LOG_USER);
}

SyslogOutput::~SyslogOutput() { ::closelog(); }

void SyslogOutput::Write(int32_t level, const std::string& line) {
  int priority = level <= 0 ? LOG_ERR : level == 1 ? LOG_WARNING : level == 2 ? LOG_NOTICE : LOG_INFO;
  ::syslog(priority, "%s", line.c_str());
}

}  // namespace detail
}  // namespace Dunlib400
