/*
 * Starts a helper with posix_spawn and connects it to the test by pipes. A reader thread moves the
 * helper's output into buffered_, and ReadLine takes lines from there, waiting on arrived_.
 * Terminate, Kill and the destructor all end in Finish, which records exitCode_; once that is set
 * no more signals are sent, since the PID may by then belong to another process. A wake pipe lets
 * StopReader end the thread while the output is still open.
 */
#include "testsupport/childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace ZepTest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kDestructorStopTimeout{20};

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped to 0 because poll takes a negative time-out as no limit.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for fd to become readable before deadline; false on time-out.
bool WaitReadable(int fd, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int n = poll(&p, 1, MillisecondsLeft(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    // After a signal the loop polls again with only the time that is left, so interruptions do not
    // lengthen the wait.
    if (errno != EINTR) return false;
  }
}

ssize_t ReadSome(int fd, char* buffer, size_t size) {
  ssize_t n;
  do {
    n = read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    // O_CLOEXEC keeps these descriptors out of spawned programs. A helper that inherited the write
    // end of its own input would never see that input close.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + strerror(errno));
    read = fds[0];
    write = fds[1];
  }
};

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, Output output) {
  Pipe in, out, wake;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  if (output == Output::StdoutAndStderr) posix_spawn_file_actions_adddup2(&actions, out.write, STDERR_FILENO);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copies of the helper's ends must go: while out.write stayed open here, the reader
  // would never see the output end.
  close(in.read);
  close(out.write);
  pid_ = pid;
  input_ = in.write;
  output_ = out.read;
  wakeRead_ = wake.read;
  wakeWrite_ = wake.write;
  if (rc != 0) {
    StopReader();
    CloseFd(input_);
    throw std::runtime_error("cannot start " + program + ": " + strerror(rc));
  }
  try {
    reader_ = std::thread([this] { TakeOutput(); });
  } catch (...) {
    {
      // Without a reader thread nothing else sets ended_, and Kill would wait out its whole
      // time-out before collecting the process.
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    Kill();
    throw;
  }
}

ChildProcess::~ChildProcess() { Finish(kDestructorStopTimeout); }

void ChildProcess::TakeOutput() {
  for (;;) {
    pollfd ready[2] = {{output_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int n = poll(ready, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    // Any event on the wake pipe ends the loop, even when output is ready too.
    if (n < 0 || ready[1].revents != 0) break;
    char chunk[4096];
    const ssize_t got = ReadSome(output_, chunk, sizeof chunk);
    if (got <= 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    buffered_.append(chunk, static_cast<size_t>(got));
    arrived_.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  arrived_.notify_all();
}

void ChildProcess::StopReader() {
  // The thread is joined before the descriptors are closed, because it still polls them and a
  // closed number could be reused for another file. Without a thread, as after a failed start,
  // only the closing remains.
  if (reader_.joinable()) {
    const char word = 1;
    while (write(wakeWrite_, &word, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
  }
  CloseFd(output_);
  CloseFd(wakeRead_);
  CloseFd(wakeWrite_);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::unique_lock<std::mutex> lock(mutex_);
  size_t newline = std::string::npos;
  const auto lineOrEnd = [this, &newline] {
    newline = buffered_.find('\n', taken_);
    return newline != std::string::npos || ended_;
  };
  // Output that ended without a newline gives nothing, so a last unfinished line is not returned.
  if (!arrived_.wait_until(lock, deadline, lineOrEnd) || newline == std::string::npos) return std::nullopt;
  std::string line = buffered_.substr(taken_, newline - taken_);
  taken_ = newline + 1;
  // With 100 bytes buffered, taken_ at 50 leaves the buffer alone, while 51 moves the remaining 49
  // bytes to the front.
  if (taken_ * 2 > buffered_.size()) {  // each byte moves a bounded number of times
    buffered_.erase(0, taken_);
    taken_ = 0;
  }
  return line;
}

int ChildProcess::Finish(std::chrono::milliseconds timeout) {
  if (exitCode_) return *exitCode_;
  CloseFd(input_);
  // Its output ends when it exits.
  bool ended;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ended = arrived_.wait_for(lock, timeout, [this] { return ended_; });
  }
  // SIGKILL also ends a stopped process, so a helper left in Pause does not block the waitpid
  // below.
  if (!ended) kill(pid_, SIGKILL);
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // A descendant of the helper may still hold the output open, so the reader is woken rather than
  // left to find the end.
  StopReader();
  exitCode_ = (waited == pid_ && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  return *exitCode_;
}

int ChildProcess::Terminate(std::chrono::milliseconds timeout) {
  if (!exitCode_) kill(pid_, SIGTERM);
  return Finish(timeout);
}

int ChildProcess::Kill() {
  if (!exitCode_) kill(pid_, SIGKILL);
  return Finish(std::chrono::milliseconds(kDestructorStopTimeout));
}

// Returns once the process is stopped, so nothing it does after is still in flight.
void ChildProcess::Pause() {
  if (exitCode_ || kill(pid_, SIGSTOP) != 0) return;
  int status = 0;
  pid_t waited;
  do {
    // WUNTRACED makes waitpid answer for a stop as well; without it this would wait until the
    // process ended.
    waited = waitpid(pid_, &status, WUNTRACED);
  } while (waited < 0 && errno == EINTR);
}

void ChildProcess::Resume() {
  if (!exitCode_) kill(pid_, SIGCONT);
}

void WaitForStdinClosed(std::chrono::milliseconds bound) {
  Clock::time_point deadline = Clock::now() + bound;
  // Input that arrives is read and dropped; end of file, a read error or the deadline ends the
  // wait.
  while (WaitReadable(STDIN_FILENO, deadline)) {
    char chunk[256];
    if (ReadSome(STDIN_FILENO, chunk, sizeof chunk) <= 0) return;
  }
}

}  // namespace ZepTest
