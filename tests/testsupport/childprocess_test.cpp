// A helper started by a test goes on writing while the test reads nothing of
// its output, and the test still reads every line of it afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <support/scratchfolder.h>
#include <testsupport/childprocess.h>

namespace {

using Clock = std::chrono::steady_clock;

// Many times what a pipe holds.
constexpr int kLines = 50000;

TEST(ChildProcess, AHelperWritingMuchWhileTheTestReadsNothingGoesOn) {
  ZepTest::ScratchFolder scratch("childprocess_test");
  const std::filesystem::path done = scratch.path() / "done";
  ZepTest::ChildProcess writer(
      "/bin/sh", {"-c", "i=0; while [ $i -lt " + std::to_string(kLines) + " ]; do echo \"line $i\"; i=$((i+1)); done; : > \"$0\"",
                  done.string()});

  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(done) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(done)) << "the helper waits on its output";

  for (int i = 0; i < kLines; ++i) ASSERT_EQ("line " + std::to_string(i), writer.ReadLine(std::chrono::seconds(5)));
  EXPECT_EQ(0, writer.Finish(std::chrono::seconds(20)));
  EXPECT_FALSE(writer.ReadLine(std::chrono::milliseconds(0)));
}

}  // namespace
