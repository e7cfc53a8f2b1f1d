#ifndef TESTSUPPORT_CHILDPROCESS_H
#define TESTSUPPORT_CHILDPROCESS_H

// ChildProcess: a helper program started by a test. The test reads the
// helper's standard output line by line; a thread of its own takes that output
// in as it comes, so a helper never waits on a test that reads little or
// nothing of it. The helper's standard input is its stop signal, closed by
// Finish (or the destructor). Only the process started here is ever
// signalled, by its PID, and only when it outlives the stop time-out. Every
// wait is bounded.
//
//   ChildProcess peer(binDir + "/idl_peer", {});
//   std::optional<std::string> ior = peer.ReadLine(std::chrono::seconds(20));
//   ...
//   EXPECT_EQ(0, peer.Finish(std::chrono::seconds(20)));
//
// The helper side calls WaitForStdinClosed(bound) and then ends by itself.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ZepTest {

class ChildProcess {
 public:
  enum class Output { StdoutOnly, StdoutAndStderr };

  // Starts program with args; throws std::runtime_error when it cannot.
  // With StdoutAndStderr, ReadLine reads both of its outputs.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               Output output = Output::StdoutOnly);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its output without the newline; nothing at the end of
  // its output or when no full line came within timeout. After Finish, the
  // lines that came before its end.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

  // Closes its input and waits up to timeout for it to end, killing it after
  // that. Answers its exit code, or -1 when it was killed or died of a signal.
  // Later calls answer the same.
  int Finish(std::chrono::milliseconds timeout);
  // Asks it to end (SIGTERM), then as Finish.
  int Terminate(std::chrono::milliseconds timeout);
  // Ends it at once (SIGKILL), as a crash would; answers -1.
  int Kill();
  // Stops it (SIGSTOP), as a hung process that still holds its sockets,
  // returning once it has stopped; and lets it go on again (SIGCONT).
  void Pause();
  void Resume();

  int pid() const { return pid_; }

 private:
  // The reader thread: its output into buffered_ until the output ends or
  // Finish wakes it.
  void TakeOutput();
  void StopReader();

  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string buffered_;  // guarded by mutex_, as are taken_ and ended_
  size_t taken_ = 0;      // the lines before it were read
  bool ended_ = false;    // its output ended
  std::thread reader_;
  std::optional<int> exitCode_;
};

// In the helper: returns once standard input is closed or bound has passed.
void WaitForStdinClosed(std::chrono::milliseconds bound);

}  // namespace ZepTest

#endif
