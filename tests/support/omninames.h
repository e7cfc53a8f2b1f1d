#ifndef ZEPTEST_OMNINAMES_H
#define ZEPTEST_OMNINAMES_H

// OmniNames: Debian's omniNames, started by a test on a free loopback port
// with its data in a folder of the test's. Start waits (bounded) for the lines
// that show its root context is served and its first checkpoint is written;
// Stop ends it by its PID (SIGTERM); Start again serves the same port and
// data; Suspend hangs it, Kill ends it at once. The port stays bound here,
// not listening, from the object's start until omniNames serves it, so that
// no other program of a parallel test run takes it in between (omniNames
// binds it reusing the address).
//
//   ZepTest::ScratchFolder scratch("nsclient_test");
//   ZepTest::OmniNames names(scratch.path());
//   ASSERT_EQ("", names.Start());
//   ... corbaloc::127.0.0.1:<names.port()>/NameService
//   names.Stop();

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dunlib/csisocket.h>
#include <testsupport/childprocess.h>

#include "freeport.h"

namespace ZepTest {

class OmniNames {
 public:
  static constexpr std::chrono::seconds kStartTimeout{20};

  explicit OmniNames(std::filesystem::path folder) : folder_(std::move(folder)) {
    HoldPort();
    port_ = hold_ == Dunlib400::CSISocket::INVALID_HANDLE ? -1 : BoundPort(hold_);
  }
  ~OmniNames() {
    Stop();
    ReleasePort();
  }
  OmniNames(const OmniNames&) = delete;
  OmniNames& operator=(const OmniNames&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int pid() const { return process_ ? process_->pid() : -1; }

  // Empty when it serves; otherwise why not.
  std::string Start() {
    if (port_ <= 0) return "no free loopback port";
    if (hold_ == Dunlib400::CSISocket::INVALID_HANDLE) HoldPort();
    RecoverInterruptedCheckpoint();
    const std::string port = std::to_string(port_);
    try {
      process_ = std::make_unique<ChildProcess>(
          Program(),
          std::vector<std::string>{"-start", port, "-always", "-datadir", folder_.string(), "-nohostname",
                                   "-ORBendPoint", "giop:tcp:127.0.0.1:" + port},
          ChildProcess::Output::StdoutAndStderr);
    } catch (const std::exception& e) {
      ReleasePort();
      return e.what();
    }
    // It serves once its root context is named, and checkpoints then: only
    // after that are its files whole again.
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    bool serving = false;
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<std::string> line = process_->ReadLine(kStartTimeout);
      if (!line) break;
      serving = serving || line->find("Root context is") != std::string::npos;
      if (serving && (line->find("Checkpointing completed.") != std::string::npos ||
                      line->find("No checkpoint needed.") != std::string::npos)) {
        ReleasePort();
        return std::string();
      }
      last = *line;
    }
    Stop();
    return "omniNames did not start on port " + port + ": " + last;
  }

  void Stop() {
    if (process_) process_->Terminate(kStartTimeout);
    process_.reset();
  }
  // Stops it and keeps its port bound, not listening, until the next Start:
  // connections are refused as with no server, and no other program of a
  // parallel test run can take the port meanwhile.
  void StopHoldingPort() {
    Stop();
    HoldPort();
  }
  void KillHoldingPort() {
    Kill();
    HoldPort();
  }
  // Hangs it: its port still accepts connections, nothing answers.
  void Suspend() {
    if (process_) process_->Pause();
  }
  // Ends it at once (SIGKILL), suspended or not.
  void Kill() {
    if (process_) process_->Kill();
    process_.reset();
  }

 private:
  // An omniNames ended during a checkpoint leaves its backup file, alone or
  // beside its data file, and then refuses to start. The data file holds the
  // names where it exists; otherwise the backup is the last complete one.
  void RecoverInterruptedCheckpoint() const {
    const std::filesystem::path data = folder_ / "omninames.dat";
    const std::filesystem::path backup = folder_ / "omninames.bak";
    std::error_code error;
    if (!std::filesystem::exists(backup, error)) return;
    if (std::filesystem::exists(data, error))
      std::filesystem::remove(backup, error);
    else
      std::filesystem::rename(backup, data, error);
  }

  static std::string Program() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    for (size_t begin = 0; begin <= folders.size();) {
      size_t end = folders.find(':', begin);
      if (end == std::string::npos) end = folders.size();
      std::filesystem::path candidate = std::filesystem::path(folders.substr(begin, end - begin)) / "omniNames";
      std::error_code error;
      if (end > begin && std::filesystem::is_regular_file(candidate, error)) return candidate.string();
      begin = end + 1;
    }
    return "/usr/bin/omniNames";
  }

  // Binds 127.0.0.1:port_, or a port the system picks before the first start.
  void HoldPort() { hold_ = BindLoopbackPort(static_cast<uint16_t>(port_)); }
  void ReleasePort() {
    if (hold_ != Dunlib400::CSISocket::INVALID_HANDLE) Dunlib400::CSISocket::close(hold_);
    hold_ = Dunlib400::CSISocket::INVALID_HANDLE;
  }

  std::filesystem::path folder_;
  int port_ = 0;
  Dunlib400::CSISocket::Handle hold_ = Dunlib400::CSISocket::INVALID_HANDLE;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace ZepTest

#endif
