/*
 * Turns a time into log text and carries finished lines to standard error, a file or the system
 * log. Opening a file first checks what the path leads to, and a refusal comes back as a null
 * pointer with a reason in `error`. Write failures are not reported to the caller, since the log
 * is itself the place for reports.
 */
#include <fcntl.h>
#include <sys/stat.h>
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
  // Milliseconds are split by hand: 1715933702123 gives 1715933702 seconds, the time 08:15:02 on
  // 2024-05-17, and a remainder of 123. gmtime_r fills a local struct, so threads share no buffer.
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
  // Never deleted, so it can still be written to while other static objects are destroyed at exit.
  static LogFile* standardError = new LogFile(STDERR_FILENO, false);
  return *standardError;
}

namespace {

// Why `path` cannot take log lines after an open that failed with `error`.
std::string OpenFailure(const std::string& path, int error) {
  // The caller hands over errno as a number because lstat may overwrite it. This check only words
  // the message better; the open has already failed.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return path + ": is a symbolic link";
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return path + ": is a FIFO or a socket";
  }
  return path + ": " + std::strerror(error);
}

// A log goes to a regular file of this user or to a character device such as /dev/null.
std::string Refusal(const std::string& path, const struct stat& st) {
  if (S_ISCHR(st.st_mode)) return std::string();
  if (!S_ISREG(st.st_mode)) return path + ": is not a regular file";
  if (st.st_uid != ::geteuid()) return path + ": belongs to another user";
  return std::string();
}

}  // namespace

std::unique_ptr<LogFile> LogFile::Open(const std::string& path, std::string& error) {
  // No link is followed, and a FIFO in the file's place cannot block the open.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) {
    error = OpenFailure(path, errno);
    return nullptr;
  }
  // From here the object owns the descriptor, so each early return below closes it.
  std::unique_ptr<LogFile> file(new LogFile(fd, true));
  // fstat asks about the opened descriptor, not the path, so the answer holds even if the path is
  // replaced meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  error = Refusal(path, st);
  if (!error.empty()) return nullptr;
  // O_NONBLOCK was wanted for the open alone. Left on, a busy device could fail a write with
  // EAGAIN, and WriteLine would drop the rest of the line.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return file;
}

LogFile::~LogFile() {
  if (owned_) ::close(fd_);
}

void LogFile::WriteLine(std::string_view line) {
  // The newline joins the text in one buffer so that both normally go out in a single write; the
  // loop continues only after a short or interrupted one.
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

// openlog may keep the pointer it is given, so the name lives in ident_ until closelog.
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
