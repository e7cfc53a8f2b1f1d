// omniNames ended in the middle of a checkpoint starts again on its last
// complete names: killed or stopped right after its start (when it writes its
// first checkpoint), and from each set of files that such an end leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <support/omninames.h>
#include <support/scratchfolder.h>

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(OmniNamesFixture, StartsAgainAfterAStopOrAKillRightAfterItsStart) {
  ZepTest::ScratchFolder scratch("omninames_test");
  ZepTest::OmniNames names(scratch.path());
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ("", names.Start()) << "round " << round;
    if (round % 2 == 0)
      names.Stop();
    else
      names.Kill();
  }
}

// A checkpoint links the data file to the backup, unlinks the data file,
// links the new checkpoint file as the data file and unlinks the checkpoint file.
TEST(OmniNamesFixture, StartsOnTheLastCompleteNamesAfterAnInterruptedCheckpoint) {
  struct Left {
    const char* after;
    bool data, checkpoint;  // the backup is there in each
  };
  const Left cases[] = {
      {"the backup's link", true, false}, {"the data file's unlink", false, true}, {"the new data file's link", true, true}};
  ZepTest::ScratchFolder scratch("omninames_test");
  ZepTest::OmniNames names(scratch.path());
  ASSERT_EQ("", names.Start());
  names.Stop();
  const fs::path data = scratch.path() / "omninames.dat";
  const std::string complete = Contents(data);
  ASSERT_NE("", complete);
  for (const Left& left : cases) {
    SCOPED_TRACE(std::string("killed after ") + left.after);
    for (const char* file : {"omninames.dat", "omninames.bak", "omninames.ckp"}) fs::remove(scratch.path() / file);
    Write(scratch.path() / "omninames.bak", complete);
    if (left.data) Write(data, complete);
    if (left.checkpoint) Write(scratch.path() / "omninames.ckp", complete);
    ASSERT_EQ("", names.Start());
    names.Stop();
    EXPECT_EQ(complete, Contents(data));
  }
}

}  // namespace
