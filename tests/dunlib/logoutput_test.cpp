// The logger's real outputs: SLogger::Initialize with each ZEP_* variable,
// and the files it refuses to write to.

#include <dunlib/logger.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratchfolder.h"
#include "testsupport/environment.h"
#include "testsupport/fileowner.h"
#include "testsupport/stderrcapture.h"

using namespace Dunlib400;
namespace fs = std::filesystem;

namespace {

// Both Initialize and TearDown clear this list, so a variable missing from it could leak in from
// the caller's environment or from an earlier test.
constexpr const char* kVariables[] = {"ZEP_TRACE", "ZEP_TRACE_FILE", "ZEP_TRACE_FILTER", "ZEP_ASSERT", "ZEP_EVENTLOG"};

// Binary mode keeps line ends as written. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// symlink_status describes a link itself instead of its target, and the mask leaves just the
// permission bits.
fs::perms Mode(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::mask; }

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Sets the variables, runs Initialize, and always ends with Terminate and the variables unset.
class LogOutputTest : public testing::Test {
 protected:
  // Runs even after a failed ASSERT and before scratch_ is destroyed, so the logger is shut down
  // while its folder still exists.
  void TearDown() override {
    SLogger::Terminate();
    for (const char* name : kVariables) ZepTest::UnsetEnvironmentVariable(name);
  }
  static bool Initialize(std::initializer_list<std::pair<const char*, std::string>> settings) {
    // Clearing first makes the settings exact: what a call leaves out is unset, even if an earlier
    // call in the same test set it.
    for (const char* name : kVariables) ZepTest::UnsetEnvironmentVariable(name);
    for (const auto& [name, value] : settings) ZepTest::SetEnvironmentVariable(name, value);
    return SLogger::Initialize({SAnsiString("logoutput_test")});
  }
  // With level 3 and a filter on this file, the first trace passes, the second is too detailed and
  // the third has the wrong source; the assertion and the event are written regardless of both.
  static void WriteOneOfEach() {
    STRACE(3, u"trace at three");
    STRACE(4, u"trace at four");
    STRACE_SOURCE("elsewhere.cpp", 0, u"trace from elsewhere");
    SAssert(__FILE__, __LINE__, "expression", "assertion message");
    SLog(1, 21, 99, u"event parameter");
  }

  // Declared before the two paths because members are initialized in this order and both use it.
  ZepTest::ScratchFolder scratch_{"logoutput_test"};
  const fs::path trace_ = scratch_.path() / "trace.log";
  const fs::path events_ = scratch_.path() / "events.log";
};

}  // namespace

TEST_F(LogOutputTest, EachVariableSteersItsOutput) {
  {
    ZepTest::StandardErrorCapture stderrText;
    ASSERT_TRUE(Initialize({{"ZEP_TRACE", "3"},
                            {"ZEP_TRACE_FILE", trace_.string()},
                            {"ZEP_TRACE_FILTER", "logoutput_test"},
                            {"ZEP_ASSERT", "on"},
                            {"ZEP_EVENTLOG", events_.string()}}));
    WriteOneOfEach();
    SLogger::Terminate();
    EXPECT_EQ(stderrText.Text(), "");
  }
  const std::string trace = ReadText(trace_);
  EXPECT_EQ(Count(trace, " TRACE 3 logoutput_test.cpp:"), 1u) << trace;
  EXPECT_EQ(Count(trace, "trace at four"), 0u);
  EXPECT_EQ(Count(trace, "elsewhere"), 0u);
  EXPECT_EQ(Count(trace, " ASSERT logoutput_test.cpp:"), 1u);
  EXPECT_EQ(Count(trace, "message=\"assertion message\""), 1u);
  EXPECT_EQ(Count(ReadText(events_), "EVENT level=1 category=21 message=99"), 1u);
  EXPECT_EQ(Count(ReadText(events_), "event parameter"), 1u);
  // Files the logger creates are readable and writable by their owner only (0600).
  EXPECT_EQ(Mode(trace_), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Mode(events_), fs::perms::owner_read | fs::perms::owner_write);

  // Everything off: the files get nothing more.
  const std::string eventsBefore = ReadText(events_);
  ASSERT_TRUE(Initialize({{"ZEP_TRACE", "off"},
                          {"ZEP_TRACE_FILE", trace_.string()},
                          {"ZEP_ASSERT", "off"},
                          {"ZEP_EVENTLOG", "off"}}));
  WriteOneOfEach();
  SLogger::Terminate();
  EXPECT_EQ(ReadText(trace_), trace);
  EXPECT_EQ(ReadText(events_), eventsBefore);
}

TEST_F(LogOutputTest, UnsafeFilesAreRefusedWithOneReport) {
  const fs::path victim = scratch_.path() / "victim";
  // Starts empty, so text written through the link would show at the end.
  std::ofstream(victim) << "";
  fs::create_symlink(victim, scratch_.path() / "link");
  // Opening this one with creation allowed would make the missing target, which is checked below.
  fs::create_symlink(scratch_.path() / "nowhere", scratch_.path() / "dangling");
  // A plain open for writing would block here until a reader came.
  ZepTest::MakeFifo((scratch_.path() / "fifo").string());
  fs::create_directory(scratch_.path() / "folder");
  struct Case {
    const char* name;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"link", "symbolic link"},
      {"dangling", "symbolic link"},
      {"fifo", "FIFO"},
      {"folder", "Is a directory"},
  };
  // Giving a file to another user needs root, so this case is left out otherwise.
  if (ZepTest::RunsAsRoot()) {
    const fs::path foreign = scratch_.path() / "foreign";
    std::ofstream(foreign) << "";
    ZepTest::ChangeOwner(foreign.string(), ZepTest::kOtherUser, ZepTest::kOtherUser);
    cases.push_back({"foreign", "another user"});
  }
  for (const char* variable : {"ZEP_TRACE_FILE", "ZEP_EVENTLOG"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(variable) + " " + c.name);
      const fs::path path = scratch_.path() / c.name;
      ZepTest::StandardErrorCapture stderrText;
      // One refused file is enough to make Initialize return false.
      EXPECT_FALSE(Initialize({{"ZEP_TRACE", "9"}, {variable, path.string()}}));
      const std::string report = stderrText.Text();
      EXPECT_EQ(Count(report, "\n"), 1u) << report;
      EXPECT_EQ(Count(report, std::string("logger: ") + variable + ": cannot open " + path.string()), 1u) << report;
      EXPECT_EQ(Count(report, c.reason), 1u) << report;
      SLogger::Terminate();
    }
  }
  EXPECT_EQ(ReadText(victim), "");
  EXPECT_FALSE(fs::exists(scratch_.path() / "nowhere"));
  EXPECT_TRUE(fs::is_fifo(scratch_.path() / "fifo"));
}

TEST_F(LogOutputTest, OwnFilesKeepTheirModeAndDevicesAreAllowed) {
  // An existing file of the same user is accepted: its text stays, new lines follow it, and its
  // mode 0644 is not narrowed to the 0600 of new files.
  std::ofstream(trace_) << "earlier\n";
  fs::permissions(trace_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  ZepTest::StandardErrorCapture stderrText;
  ASSERT_TRUE(Initialize({{"ZEP_TRACE", "3"}, {"ZEP_TRACE_FILE", trace_.string()}, {"ZEP_EVENTLOG", "/dev/null"}}));
  WriteOneOfEach();
  SLogger::Terminate();
  EXPECT_EQ(stderrText.Text(), "");
  // A reverse search limited to position 0 tests whether the text starts with the earlier line.
  EXPECT_EQ(ReadText(trace_).rfind("earlier\n", 0), 0u);
  EXPECT_EQ(Count(ReadText(trace_), "trace at three"), 1u);
  EXPECT_EQ(Mode(trace_), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
}
