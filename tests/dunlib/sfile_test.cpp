/*
 * Checks writing, reading and failing on one file per process, which the fixture removes before
 * and after each test. Failures arrive as exceptions that carry an errno value and the path.
 */
#include <dunlib/sfile.h>
#include <dunlib/system.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

using namespace Dunlib400;
namespace fs = std::filesystem;

namespace {

SWCharString Wide(const fs::path& path) {
  SWCharString wide;
  wide.copyFrom(path.string());
  return wide;
}

class SFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::current_path() / ("sfile_test_" + std::to_string(CSIProcess::GetCurrentProcessID()));
    // A leftover file would make the exclusive create in the first test fail with EEXIST.
    fs::remove(path_);
  }
  void TearDown() override { fs::remove(path_); }
  fs::path path_;
};

}  // namespace

TEST_F(SFileTest, WritesAndReadsBackText) {
  {
    SFile out(Wide(path_), SFile::WRITE | SFile::CREATE | SFile::EXCLUSIVE);
    out.write("pass phrase\n", 12);
    out.close();
    EXPECT_FALSE(out.isOpen());
  }
  // A new file may be read and written by its owner only.
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
  SFile in(Wide(path_), SFile::READ);
  EXPECT_EQ(in.getLength(), 12u);
  SFile moved = std::move(in);
  // Twelve is the exact length, so a limit equal to the length passes, and the handle still works
  // after the move. The next read starts at the end and returns an empty text instead of failing.
  EXPECT_EQ(moved.readText(12).str(), "pass phrase\n");
  EXPECT_EQ(moved.readText().str(), "");
}

TEST_F(SFileTest, FailuresCarryCodeAndPath) {
  struct Case {
    uint32_t mode;
    size_t limit;
    int32_t code;
  };
  {
    SFile out(Wide(path_), SFile::WRITE | SFile::CREATE);
    out.write(std::string(100, 'x').data(), 100);
  }
  // The file holds 100 bytes, so a limit of 99 is one too small. The open and the read share one
  // try block, so a case may fail at either step.
  const Case cases[] = {
      {SFile::READ, 99, EFBIG},                               // longer than the caller allows
      {SFile::WRITE | SFile::CREATE | SFile::EXCLUSIVE, 0, EEXIST},
      {0, 0, EINVAL},                                         // neither read nor write
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    try {
      SFile file(Wide(path_), c.mode);
      file.readText(c.limit);
      ADD_FAILURE() << "no exception";
    } catch (const SFileException& e) {
      EXPECT_EQ(e.getCode(), c.code);
      EXPECT_EQ(e.getPath(), Wide(path_));
      EXPECT_NE(e.toString().find(Wide(path_).view()), SWCharString::npos);
      EXPECT_FALSE(e.summary().isEmpty());
    }
  }
  // The parent of this path is the regular file written above, so nothing can be opened below it.
  EXPECT_THROW(SFile(Wide(path_ / "not-a-folder"), SFile::READ), SFileException);
  SFile closed;
  char byte;
  EXPECT_THROW(closed.read(&byte, 1), SFileException);
}
