#ifndef ZEPTEST_DEMOSERVER_H
#define ZEPTEST_DEMOSERVER_H

// The demo's sample server (demo/demo_server) as a second process of a
// test: a server factory with the services and modes given as options, its
// discovery listener on 127.0.0.1, and a "Pinger" that prints a line per
// ping. It runs until the object goes (its input closes) or Kill. Another
// helper program that prints the same two first lines may take its place.
//
//   ZepTest::DemoServer server({"--service", "B_Factory_", "--refuse"});
//   ASSERT_EQ("", server.error());
//   ... server.factoryIor() ...
//   EXPECT_EQ("ping 7,8", server.NextLine());

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <testsupport/childprocess.h>

namespace ZepTest {

class DemoServer {
 public:
  static constexpr std::chrono::seconds kTimeout{20};

  explicit DemoServer(std::vector<std::string> options = {}, const std::string& program = "demo_server") {
    const char* binDir = std::getenv("ZEP_TEST_BIN_DIR");
    if (!binDir) {
      error_ = "ZEP_TEST_BIN_DIR is not set";
      return;
    }
    options.push_back("--until-input-closes");
    try {
      process_ = std::make_unique<ChildProcess>(std::string(binDir) + "/" + program, options);
    } catch (const std::exception& e) {
      error_ = e.what();
      return;
    }
    // "discovery listener on <host>:<port>", then "factory <IOR>"
    const std::optional<std::string> listener = process_->ReadLine(kTimeout);
    const std::optional<std::string> factory = process_->ReadLine(kTimeout);
    if (!listener || !factory || factory->compare(0, 8, "factory ") != 0) {
      error_ = program + " did not start: " + listener.value_or("(no line)");
      return;
    }
    discovery_ = listener->substr(listener->rfind(' ') + 1);
    ior_ = factory->substr(8);
  }
  ~DemoServer() { Stop(); }
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  const std::string& error() const { return error_; }
  const std::string& factoryIor() const { return ior_; }
  // "127.0.0.1:<port>" of its discovery listener.
  const std::string& discovery() const { return discovery_; }
  int pid() const { return process_ ? process_->pid() : -1; }

  std::optional<std::string> NextLine(std::chrono::milliseconds timeout = kTimeout) {
    return process_ ? process_->ReadLine(timeout) : std::nullopt;
  }
  void Kill() {
    if (process_) process_->Kill();
  }
  void Pause() {
    if (process_) process_->Pause();
  }
  void Resume() {
    if (process_) process_->Resume();
  }
  int Stop() {
    if (!process_) return -1;
    process_->Resume();
    return process_->Finish(kTimeout);
  }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string error_;
  std::string discovery_;
  std::string ior_;
};

}  // namespace ZepTest

#endif
