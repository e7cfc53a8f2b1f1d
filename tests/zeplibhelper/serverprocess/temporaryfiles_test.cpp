/*
 * Tests how the temporary-file tree is placed, named and guarded. Registry values give the root,
 * the server and instance names give the folders below it, and unique files are created inside.
 * Most tests build their object through the probe's InitializeHelper, which leaves the
 * process-wide instance alone; only the last test builds that instance, and it must find none at
 * its start. Registry store and trusted owner are process-wide overrides, which the fixture undoes
 * after each test.
 */
#include <dunlib/registry.h>
#include <dunlib/sfilesys.h>
#include <dunlib/system.h>
#include <gtest/gtest.h>
#include <zeplibhelper/temporaryfiles.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/scratchfolder.h"
#include "support/widetext.h"

using namespace Zeplibhelper400;
using Dunlib400::InstallRootRegistry;
using Dunlib400::OptionsRegistry;
using Dunlib400::SFileSys;
using Dunlib400::SRegistry;
using Dunlib400::SWCharString;
using ZepTest::Narrow;
using ZepTest::Wide;
namespace fs = std::filesystem;

namespace {

// Opens the protected builders to the tests.
class TemporaryFilesProbe : public TemporaryFiles {
 public:
  using TemporaryFiles::GetFrameworkRootTempDirectory;
  using TemporaryFiles::InitializeHelper;
};

// An empty argument leaves its value unwritten, which is how the cases express a missing setting.
// Callers rely on each call starting from an empty store: in the root table, row four expects
// /opt/q/Data/ although row three has just written TempFiles.
void SetRootValues(const char16_t* tempFiles, const char16_t* quelmDirectory) {
  SRegistry::UseInMemoryStoreForTesting();
  if (*tempFiles) InstallRootRegistry().WriteValue(u"TempFiles", tempFiles);
  if (*quelmDirectory) OptionsRegistry(u"").WriteValue(u"QuelmDirectory", quelmDirectory);
}

SWCharString ProcessId() { return Wide(std::to_string(Dunlib400::CSIProcess::GetCurrentProcessID())); }

// An id that owns nothing here: everything this test makes looks foreign.
constexpr int64_t kStranger = 4242421;

class TemporaryFilesTest : public testing::Test {
 protected:
  // Runs even when a fatal assertion has ended the test body early, so an override cannot carry
  // over into the next test.
  void TearDown() override {
    SFileSys::OverrideTrustedOwnerForTesting(-1);
    SRegistry::UseFileStore();
  }

  // A fresh folder of its own with a shared folder like /tmp in it that
  // serves as the root "TempFiles".
  fs::path MakeSharedRoot() {
    // The fixture holds the folder object, so it outlives this call and tests can reach places
    // beside the shared root through scratch_->path().
    scratch_.emplace("temporaryfiles_test");
    const fs::path shared = scratch_->MakeShared("shared");
    SetRootValues(Wide(shared.string()).c_str(), u"");
    return shared;
  }

  std::optional<ZepTest::ScratchFolder> scratch_;
};

TEST_F(TemporaryFilesTest, RootComesFromRegistryThenSystem) {
  struct Case {
    const char16_t* tempFiles;
    const char16_t* quelmDirectory;
    SWCharString root;
  };
  // TempFiles wins when both values are set and is used as it stands; QuelmDirectory gets "Data/"
  // added. Either way backslashes become slashes and the result ends in exactly one slash:
  // "C:\Data\Q" gives "C:/Data/Q/Data/". With neither value the system's folder is used.
  const Case cases[] = {
      {u"/srv/tmp", u"/opt/q", u"/srv/tmp/"},
      {u"/srv/tmp/", u"", u"/srv/tmp/"},
      {u"D:\\tmp\\", u"", u"D:/tmp/"},
      {u"", u"/opt/q", u"/opt/q/Data/"},
      {u"", u"/opt/q/", u"/opt/q/Data/"},
      {u"", u"C:\\Data\\Q", u"C:/Data/Q/Data/"},
      {u"", u"", SFileSys::getTempDirname()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.root));
    SetRootValues(c.tempFiles, c.quelmDirectory);
    EXPECT_EQ(TemporaryFilesProbe::GetFrameworkRootTempDirectory(), c.root);
  }
}

TEST_F(TemporaryFilesTest, ServerDirectoryFollowsNames) {
  struct Case {
    const char16_t* instanceDir;
    const char16_t* serverName;
    SWCharString directory;
  };
  // An empty instance name is replaced by the process id and an empty server name by "localhost".
  // Only the first colon of a server name changes, so "a:b:c" becomes "a_b:c". One trailing slash
  // or backslash is dropped from either name.
  const Case cases[] = {
      {u"", u"host:6410", SWCharString(u"/srv/tmp/host_6410/") + ProcessId() + u"/"},
      {u"inst", u"a:b:c", u"/srv/tmp/a_b:c/inst/"},
      {u"inst\\", u"", u"/srv/tmp/localhost/inst/"},
      {u"inst/", u"srv\\", u"/srv/tmp/srv/inst/"},
  };
  SetRootValues(u"/srv/tmp", u"");
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.directory));
    EXPECT_EQ(TemporaryFilesProbe::InitializeHelper(c.instanceDir, c.serverName).GetServerTempDirectory(),
              c.directory);
  }
}

TEST_F(TemporaryFilesTest, RefusesNamesThatLeaveTheTree) {
  SetRootValues(u"/srv/tmp", u"");
  // Each name is tried in both positions beside a good partner, so the throw can only come from
  // the bad one. The check is broader than path steps: "x..y" is refused too, and a lone "/" is
  // refused although "inst/" is accepted.
  for (const char16_t* bad : {u"..", u"../etc", u"a/b", u"a\\b", u"x..y", u".", u"/", u"\\", u"/abs"}) {
    SCOPED_TRACE(Narrow(bad));
    EXPECT_THROW(TemporaryFilesProbe::InitializeHelper(bad, u"srv"), TemporaryFilesException);
    EXPECT_THROW(TemporaryFilesProbe::InitializeHelper(u"inst", bad), TemporaryFilesException);
  }
}

TEST_F(TemporaryFilesTest, UniqueFileNameInFolderOrSubFolder) {
  fs::path root = MakeSharedRoot();
  TemporaryFiles temp = TemporaryFilesProbe::InitializeHelper(u"inst", u"srv");
  struct Case {
    const char16_t* subDir;
    fs::path folder;
  };
  // A leading separator does not make the subfolder absolute, and both separators split it: "/a\b"
  // ends up as a/b below the instance folder.
  const Case cases[] = {
      {u"", root / "srv" / "inst"},
      {u"\\sub", root / "srv" / "inst" / "sub"},
      {u"/a\\b", root / "srv" / "inst" / "a" / "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    fs::path made = Narrow(temp.GetUniqueFileName(u"job", u".tmp", c.subDir, true, 0));
    EXPECT_EQ(made.parent_path(), c.folder);
    EXPECT_TRUE(fs::is_regular_file(made));
    // Compares the whole permission mask, so a single group or other bit on the new folder fails
    // the test.
    EXPECT_EQ(fs::status(c.folder).permissions() & fs::perms::mask, fs::perms::owner_all);
  }
  for (const char16_t* bad : {u"..", u"\\..\\..", u"sub/../../x"}) {
    SCOPED_TRACE(Narrow(bad));
    EXPECT_THROW(temp.GetUniqueFileName(u"job", u".tmp", bad, true, 0), TemporaryFilesException);
  }
  EXPECT_FALSE(fs::exists(root / "x"));
}

TEST_F(TemporaryFilesTest, FileSystemFailuresAreWrapped) {
  fs::path root = MakeSharedRoot();
  TemporaryFiles temp = TemporaryFilesProbe::InitializeHelper(u"inst", u"srv");
  try {
    temp.GetUniqueFileName(u"job", u".tmp", u"", false, 0);  // the folder does not exist
    FAIL() << "no exception";
  } catch (const TemporaryFilesException& e) {
    // The errno of the failed call becomes the exception's code, which lets a caller tell a
    // missing folder from the EPERM of a refused link.
    EXPECT_EQ(e.getCode(), ENOENT);
    EXPECT_EQ(e.toString(), Dunlib400::SFileSysException(e).toString());
  }
}

TEST_F(TemporaryFilesTest, PlantedLinkCannotRedirectFiles) {
  fs::path root = MakeSharedRoot();
  fs::create_directory(scratch_->path() / "target");
  // The link takes the place of the server folder, so following it would create "inst" inside
  // target. The emptiness check at the end would show that even if an exception came later.
  fs::create_directory_symlink(scratch_->path() / "target", root / "srv");
  SFileSys::OverrideTrustedOwnerForTesting(kStranger);  // the link is another user's
  TemporaryFiles temp = TemporaryFilesProbe::InitializeHelper(u"inst", u"srv");
  try {
    temp.GetUniqueFileName(u"job", u".tmp", u"", true, 0);
    FAIL() << "the planted link was followed";
  } catch (const TemporaryFilesException& e) {
    EXPECT_EQ(e.getCode(), EPERM);
  }
  EXPECT_TRUE(fs::is_empty(scratch_->path() / "target"));
}

// One process-wide instance: its whole life in one test.
TEST_F(TemporaryFilesTest, InitializeBuildsOneInstanceOnce) {
  SetRootValues(u"/srv/tmp", u"");
  try {
    TemporaryFiles::GetInstance();
    FAIL() << "no exception";
  } catch (const TemporaryFilesException& e) {
    EXPECT_EQ(e.toString(), u"TemporaryFiles has not been initialized");
    EXPECT_STREQ(e.what(), "TemporaryFiles has not been initialized");
  }
  EXPECT_THROW(TemporaryFiles::Initialize(u"..", u"srv"), TemporaryFilesException);
  EXPECT_THROW(TemporaryFiles::GetInstance(), TemporaryFilesException) << "a failed build counts as none";

  constexpr int kThreads = 8;
  // Sized before the threads start, so each thread writes its own element and no lock is needed.
  // The elements are read only after the joins.
  std::vector<const TemporaryFiles*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&seen, t] { seen[t] = &TemporaryFiles::Initialize(u"", u"host:6410"); });
  for (auto& t : threads) t.join();
  for (const TemporaryFiles* instance : seen) EXPECT_EQ(instance, seen[0]);
  EXPECT_EQ(&TemporaryFiles::GetInstance(), seen[0]);

  // Once an instance exists, the arguments are ignored: the same object comes back and its path
  // still names host_6410.
  const TemporaryFiles& again = TemporaryFiles::Initialize(u"other", u"elsewhere");
  EXPECT_EQ(&again, seen[0]);
  EXPECT_EQ(again.GetServerTempDirectory(), SWCharString(u"/srv/tmp/host_6410/") + ProcessId() + u"/");
}

}  // namespace
