// ReadPrivateFile: the text of a file only its owner may read, and a clear
// refusal of every other kind of file, none of which blocks or follows a link.

#include <dunlib/privatefile.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratchfolder.h"
#include "testsupport/fileowner.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMax = 64;

// The temporary stream is closed at the end of its statement, so the text is on file before the
// mode changes. Setting the mode explicitly makes it independent of the umask.
void Write(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::permissions(path, perms);
}

TEST(ReadPrivateFile, ReadsAnOwnersFileAndRefusesEveryOther) {
  ZepTest::ScratchFolder scratch("privatefile_test");
  const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
  Write(scratch.path() / "secret", "user\nsecret-password\n", owner);
  // The limit is inclusive: 64 bytes are read and 65 are refused.
  Write(scratch.path() / "full", std::string(kMax, 'k'), owner);
  Write(scratch.path() / "large", std::string(kMax + 1, 'k'), owner);
  Write(scratch.path() / "world", "secret", owner | fs::perms::group_read | fs::perms::others_read);
  Write(scratch.path() / "group", "secret", owner | fs::perms::group_read);
  Write(scratch.path() / "others", "secret", owner | fs::perms::others_read);
  // The target would be accepted by itself, so the link alone is the reason for refusal. The
  // dangling link must be reported as a link too, not as a missing file, which shows that it is
  // not followed.
  fs::create_symlink(scratch.path() / "secret", scratch.path() / "link");
  fs::create_symlink(scratch.path() / "nowhere", scratch.path() / "dangling");
  // Opening a FIFO for reading normally waits for a writer, and none exists here, so a blocking
  // open would hang the test. It gets the owner's mode so that its type, not its permissions, is
  // refused.
  ZepTest::MakeFifo((scratch.path() / "fifo").string());
  fs::permissions(scratch.path() / "fifo", owner);
  fs::create_directory(scratch.path() / "folder");
  struct Case {
    const char* name;
    const char* text;    // null for a refusal
    const char* reason;  // the refusal's reason after "<path>: "
  };
  // The empty text of "full" only marks the case as a success; the comparison at the end puts the
  // 64 characters in its place.
  std::vector<Case> cases = {
      {"secret", "user\nsecret-password\n", nullptr},
      {"full", "", nullptr},
      {"large", nullptr, "larger than a secret file may be"},
      {"world", nullptr, "may be read by its group or by others"},
      {"group", nullptr, "may be read by its group or by others"},
      {"others", nullptr, "may be read by its group or by others"},
      {"link", nullptr, "is a symbolic link"},
      {"dangling", nullptr, "is a symbolic link"},
      {"fifo", nullptr, "is not a regular file"},
      {"folder", nullptr, "is not a regular file"},
      {"missing", nullptr, "No such file or directory"},
  };
  // Only root can give a file to another user. Root could also read it regardless of its mode, so
  // the refusal has to come from a check of the owner.
  if (ZepTest::RunsAsRoot()) {
    Write(scratch.path() / "foreign", "secret", owner);
    ZepTest::ChangeOwner((scratch.path() / "foreign").string(), ZepTest::kOtherUser, ZepTest::kOtherUser);
    cases.push_back({"foreign", nullptr, "belongs to another user"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (scratch.path() / c.name).string();
    std::string error;
    const std::optional<std::string> text = Dunlib400::ReadPrivateFile(path, kMax, error);
    if (!c.text) {
      EXPECT_FALSE(text);
      EXPECT_EQ(error, path + ": " + c.reason);
      // A refusal must not carry the content of the file, since error texts tend to end up in
      // logs.
      EXPECT_EQ(error.find("secret-password"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(*text, std::string(c.name) == "full" ? std::string(kMax, 'k') : c.text);
  }
}

}  // namespace
