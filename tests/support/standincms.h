#ifndef ZEPTEST_STANDINCMS_H
#define ZEPTEST_STANDINCMS_H

// The stand-in CMS (demo/standincms) as a second process of a test: writes
// its table into a scratch folder, starts it on 127.0.0.1 with a free port,
// reads its first line (CMS name and factory IOR) and stops it when the
// object goes, by closing its input and, after the time-out, by its PID.
//
//   ZepTest::StandInCms cms(R"({"cluster": "zepcluster", "servers": [...]})", {"--page-size", "2"});
//   ASSERT_EQ("", cms.error());
//   ... a query on cms.name() ...
//   EXPECT_EQ(cms.NextLine(), "query SELECT ...");
//   cms.WriteTable(...);   // read again before the next query

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <testsupport/childprocess.h>

#include "scratchfolder.h"

namespace ZepTest {

class StandInCms {
 public:
  static constexpr std::chrono::seconds kTimeout{20};

  explicit StandInCms(const std::string& table, std::vector<std::string> options = {})
      : scratch_("standincms_" + std::to_string(NextInstance())), tablePath_(scratch_.path() / "table.json") {
    WriteTable(table);
    const char* binDir = std::getenv("ZEP_TEST_BIN_DIR");
    if (!binDir) {
      error_ = "ZEP_TEST_BIN_DIR is not set";
      return;
    }
    std::vector<std::string> args{"--table", tablePath_.string()};
    args.insert(args.end(), options.begin(), options.end());
    try {
      process_ = std::make_unique<ChildProcess>(std::string(binDir) + "/standin_cms", args);
    } catch (const std::exception& e) {
      error_ = e.what();
      return;
    }
    // "cms <host>:<port> <IOR>"
    const std::optional<std::string> first = process_->ReadLine(kTimeout);
    const size_t space = first ? first->find(' ', 4) : std::string::npos;
    if (!first || first->compare(0, 4, "cms ") != 0 || space == std::string::npos) {
      error_ = "standin_cms did not name its address: " + first.value_or("(no line)");
      return;
    }
    name_ = first->substr(4, space - 4);
    ior_ = first->substr(space + 1);
  }
  ~StandInCms() { Stop(); }
  StandInCms(const StandInCms&) = delete;
  StandInCms& operator=(const StandInCms&) = delete;

  const std::string& error() const { return error_; }
  // "127.0.0.1:<port>": the CMS name, and the address of its discovery listener.
  const std::string& name() const { return name_; }
  uint16_t port() const { return static_cast<uint16_t>(std::stoi(name_.substr(name_.rfind(':') + 1))); }
  const std::string& factoryIor() const { return ior_; }

  // Replaces the table whole (written aside, then renamed over it).
  void WriteTable(const std::string& table) {
    const std::filesystem::path written = tablePath_.string() + ".new";
    std::ofstream(written, std::ios::binary | std::ios::trunc) << table;
    std::filesystem::rename(written, tablePath_);
  }

  // Its next line of output; nothing when none came within the time-out.
  std::optional<std::string> NextLine(std::chrono::milliseconds timeout = kTimeout) {
    return process_ ? process_->ReadLine(timeout) : std::nullopt;
  }

  // Its lines up to and including the first that equals `last`.
  std::vector<std::string> LinesThrough(const std::string& last) {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = NextLine()) {
      lines.push_back(*line);
      if (*line == last) break;
    }
    return lines;
  }

  // Ends it at once by its PID, as a crash would.
  void Kill() {
    if (process_) process_->Kill();
  }
  int pid() const { return process_ ? process_->pid() : 0; }

  // Its exit code (-1 when it had to be killed).
  int Stop() { return process_ ? process_->Finish(kTimeout) : -1; }

 private:
  static int NextInstance() {
    static std::atomic<int> count{0};
    return ++count;
  }

  ScratchFolder scratch_;
  std::filesystem::path tablePath_;
  std::unique_ptr<ChildProcess> process_;
  std::string error_;
  std::string name_;
  std::string ior_;
};

}  // namespace ZepTest

#endif
