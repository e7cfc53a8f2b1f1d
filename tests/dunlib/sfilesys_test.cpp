/*
 * Checks that unique file names are handed out as private, empty files, and that folders which
 * another user could have prepared are refused. Each test works in a scratch folder holding a
 * shared subfolder that stands in for /tmp. Foreign ownership is simulated by changing which owner
 * is trusted, so no second user account is needed.
 */
#include <dunlib/sfilesys.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/scratchfolder.h"
#include "support/widetext.h"

using namespace Dunlib400;
using ZepTest::Narrow;
using ZepTest::Wide;
namespace fs = std::filesystem;

namespace {

// Reads the entry itself: for a symbolic link, this is the link's own mode and not its target's.
fs::perms Mode(const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::mask; }

// A fresh folder of its own with a shared folder like /tmp in it.
class SFileSysTest : public ::testing::Test {
 protected:
  // The override outlives the fixture object, so without this reset later tests would see their
  // own folders as foreign.
  void TearDown() override { SFileSys::OverrideTrustedOwnerForTesting(-1); }
  fs::path shared() const { return shared_; }

  // Must stay the first member, since the two paths below are initialized from it in order of
  // declaration.
  ZepTest::ScratchFolder scratch_{"sfilesys_test"};
  const fs::path base_ = scratch_.path();
  const fs::path shared_ = scratch_.MakeShared("shared");
};

// An id that owns nothing here: everything this test makes looks foreign.
constexpr int64_t kStranger = 4242421;

}  // namespace

// Two folder levels are missing, and both must come out accessible to the owner alone, not just
// the last one.
TEST_F(SFileSysTest, CreatesMissingFoldersAndAPrivateFile) {
  fs::path folder = shared() / "host_6410" / "1234";
  SWCharString made = SFileSys::getUniqueFilename(Wide(folder.string()), u"zep", u".tmp", true, 0);
  fs::path file = Narrow(made);
  EXPECT_EQ(file.parent_path(), folder);
  EXPECT_EQ(file.filename().string().rfind("zep", 0), 0u);
  EXPECT_EQ(file.extension(), ".tmp");
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(Mode(file), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Mode(folder), fs::perms::owner_all);
  EXPECT_EQ(Mode(folder.parent_path()), fs::perms::owner_all);

  // A trailing "/" on the folder gives the same kind of path, without "//".
  SWCharString again = SFileSys::getUniqueFilename(Wide(folder.string() + "/"), u"", u"", false, 1);
  EXPECT_EQ(fs::path(Narrow(again)).parent_path(), folder);
  EXPECT_EQ(Narrow(again).find("//"), std::string::npos);
}

TEST_F(SFileSysTest, RejectsBadArgumentsAndMissingFolders) {
  struct Case {
    std::string folder;
    const char16_t* prefix;
    bool create;
    int32_t code;
  };
  // The prefix "../p" would lead out of the folder. It has to be refused before any folder is
  // made, which the check after the loop confirms, as that case allows creation.
  const Case cases[] = {
      {(base_ / "missing").string(), u"p", false, ENOENT},
      {(base_ / "missing").string(), u"../p", true, EINVAL},
      {"", u"p", true, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    try {
      SFileSys::getUniqueFilename(Wide(c.folder), c.prefix, u"", c.create, 0);
      ADD_FAILURE() << "no exception";
    } catch (const SFileSysException& e) {
      EXPECT_EQ(e.getCode(), c.code);
      EXPECT_FALSE(e.toString().isEmpty());
    }
  }
  EXPECT_FALSE(fs::exists(base_ / "missing"));
}

// The folder does not exist at the start, so the threads also race to create it. The result must
// be 8 * 64 = 512 distinct names.
TEST_F(SFileSysTest, NamesStayUniqueAcrossThreads) {
  constexpr int kThreads = 8, kPerThread = 64;
  std::vector<std::vector<SWCharString>> names(kThreads);
  std::vector<std::thread> threads;
  SWCharString folder = Wide((shared() / "busy").string());
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread appends only to its own list, and the outer vector has its full size
      // beforehand, so no lock is needed.
      for (int i = 0; i < kPerThread; ++i) names[t].push_back(SFileSys::getUniqueFilename(folder, u"u", u"", true, 0));
    });
  for (std::thread& t : threads) t.join();
  std::set<std::string> distinct;
  for (const auto& list : names)
    for (const SWCharString& name : list) distinct.insert(Narrow(name));
  EXPECT_EQ(distinct.size(), size_t(kThreads * kPerThread));
  size_t onDisk = 0;
  for (const auto& entry : fs::directory_iterator(Narrow(folder))) onDisk += entry.is_regular_file();
  // As many files as names shows that each name was claimed on disk and not merely computed.
  EXPECT_EQ(onDisk, distinct.size());
}

// True when some folder on `path` sits directly in a folder others may write.
bool LiesInSharedFolder(const fs::path& path) {
  constexpr fs::perms kOthersWrite = fs::perms::others_write | fs::perms::group_write;
  // For /tmp/x this looks at /tmp and then at /. The loop ends at the root, which has no relative
  // path left.
  for (fs::path p = fs::absolute(path); p.has_relative_path(); p = p.parent_path()) {
    if ((fs::status(p.parent_path()).permissions() & kOthersWrite) != fs::perms::none) return true;
  }
  return false;
}

TEST_F(SFileSysTest, FollowsOnlyTrustedLinksAndFolders) {
  fs::create_directory(base_ / "target");
  fs::create_directory(base_ / "private");
  fs::create_directory_symlink(base_ / "target", shared() / "planted-link");
  fs::create_directory_symlink(base_ / "target", base_ / "private" / "link");
  fs::create_directory(shared() / "planted-folder");
  fs::create_directory(base_ / "private" / "folder");
  // A root its group may write to (2775): a group member may plant there too.
  const fs::path group = base_ / "group";
  fs::create_directory(group);
  // Set explicitly because the mode given at creation is cut by the umask, which often removes
  // group write.
  fs::permissions(group, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                             fs::perms::others_exec | fs::perms::set_gid);
  fs::create_directory(group / "planted-folder");
  fs::create_directory_symlink(base_ / "target", group / "planted-link");

  // Owned by this process's user: followed.
  EXPECT_NO_THROW(SFileSys::getUniqueFilename(Wide((shared() / "planted-link").string()), u"", u"", false, 0));
  // The single entry shows that the new file went through the link into its target.
  EXPECT_EQ(std::distance(fs::directory_iterator(base_ / "target"), fs::directory_iterator()), 1);

  // From here on the process's own links and folders count as foreign. The links had to be
  // followed once before this, while they were still trusted.
  SFileSys::OverrideTrustedOwnerForTesting(kStranger);
  struct Case {
    fs::path folder;
    bool refused;
  };
  // A foreign link is refused even in a private folder, whereas a foreign folder is refused only
  // where others could have put it.
  const Case cases[] = {
      {shared() / "planted-link" / "sub", true},
      {base_ / "private" / "link" / "sub", true},
      {shared() / "planted-folder" / "sub", true},
      {group / "planted-folder" / "sub", true},
      {group / "planted-link" / "sub", true},
      // Another user's folder, but not in a shared one; refused all the same
      // when the test's own folder lies below a shared one such as /tmp.
      {base_ / "private" / "folder" / "sub", LiesInSharedFolder(base_)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    try {
      SFileSys::getUniqueFilename(Wide(c.folder.string()), u"", u"", true, 0);
      EXPECT_FALSE(c.refused);
    } catch (const SFileSysException& e) {
      EXPECT_TRUE(c.refused) << Narrow(e.toString());
      EXPECT_EQ(e.getCode(), EPERM);
    }
  }
  // An exception alone is not enough: a refused call must not have created "sub" before it gave
  // up.
  EXPECT_FALSE(fs::exists(base_ / "target" / "sub"));
  EXPECT_FALSE(fs::exists(shared() / "planted-folder" / "sub"));
  EXPECT_FALSE(fs::exists(group / "planted-folder" / "sub"));
}

TEST(SFileSys, TempDirnameIsAFolderEndingInSlash) {
  SWCharString temp = SFileSys::getTempDirname();
  ASSERT_TRUE(temp.endsWith(u"/"));
  EXPECT_TRUE(fs::is_directory(Narrow(temp)));
}
