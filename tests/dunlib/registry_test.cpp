/*
 * Checks the registry that keeps its keys and values in JSON files, one for the machine hive and
 * one for the user hive. The view classes only build a key path and choose a hive; SRegistry
 * decides whether a file or memory lies behind them. A write reads the whole file, changes it and
 * replaces it through a temporary file under a lock, so the tests look at damage, limits, killed
 * writers and parallel writers. Store choice, hook and environment are global to the process, so
 * tests must put them back.
 */
#include <dunlib/logcapture.h>
#include <dunlib/registry.h>
#include <dunlib/registryexception.h>
#include <dunlib/registrystore.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratchfolder.h"
#include "support/widetext.h"
#include "testsupport/environment.h"
#include "testsupport/fileowner.h"
#include "testsupport/forkedchild.h"

using namespace Dunlib400;
using ZepTest::ForkedChild;
using ZepTest::ProcessEnd;
using ZepTest::SetEnvironmentVariable;
using ZepTest::UnsetEnvironmentVariable;
using ZepTest::Wide;
namespace fs = std::filesystem;

namespace {

// Binary mode allows a comparison byte for byte. A file that cannot be opened gives an empty text.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test gets its own registry folder through ZEP_REGISTRY_DIR and the file store.
class RegistryFileTest : public testing::Test {
 protected:
  // Choosing the file store here also undoes the choice of a test that switched to memory.
  void SetUp() override {
    SetEnvironmentVariable("ZEP_REGISTRY_DIR", dir_.string());
    SRegistry::UseFileStore();
  }
  // The hook and the variable belong to the whole process and would otherwise reach into later
  // tests.
  void TearDown() override {
    SRegistry::SetBeforeReplaceHookForTesting(nullptr);
    UnsetEnvironmentVariable("ZEP_REGISTRY_DIR");
  }
  fs::path machineFile() const { return dir_ / "machine.json"; }
  fs::path userFile() const { return dir_ / "user.json"; }

  static fs::perms Permissions(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

  // Members are initialised in the order of their declaration, so scratch_ has to stand before
  // dir_, which reads its path.
  ZepTest::ScratchFolder scratch_{"registry_test"};
  const fs::path dir_ = scratch_.path();
};

}  // namespace

TEST_F(RegistryFileTest, MissingFileIsEmptyAndReadingCreatesNothing) {
  CompanyRegistry kvr(u"KVR");
  EXPECT_EQ(kvr.ReadValue(u"NumericIP"), SWCharString());
  EXPECT_TRUE(kvr.EnumValues().empty());
  // Deleting reports whether something was removed, and removing nothing must not create the file
  // either.
  EXPECT_FALSE(kvr.DeleteValue(u"NumericIP"));
  EXPECT_FALSE(fs::exists(machineFile()));
}

// A misspelt folder gives the defaults, and one warning that names it.
TEST_F(RegistryFileTest, AFolderThatDoesNotExistIsOneWarning) {
  const fs::path misspelt = dir_ / "regsitry";
  SetEnvironmentVariable("ZEP_REGISTRY_DIR", misspelt.string());
  SLogCapture capture;
  CompanyRegistry kvr(u"KVR");
  // Two reads of the same missing folder must give a single warning.
  EXPECT_EQ(kvr.ReadValue(u"NumericIP"), SWCharString());
  EXPECT_EQ(kvr.ReadValue(u"IPv4Server"), SWCharString());
  const auto events = capture.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, 1);
  EXPECT_EQ(events[0].messageId, 35735u);
  EXPECT_EQ(events[0].text, Wide("The registry folder " + misspelt.string() +
                                 " (ZEP_REGISTRY_DIR) does not exist; every setting read from it takes its default."));
  // The variable takes effect on the existing view, so the folder is looked up at access time and
  // not when the view is built. A folder without a hive file is normal and adds no warning.
  SetEnvironmentVariable("ZEP_REGISTRY_DIR", dir_.string());
  EXPECT_EQ(kvr.ReadValue(u"NumericIP"), SWCharString());
  EXPECT_EQ(capture.Events().size(), 1u);
}

TEST_F(RegistryFileTest, MalformedFileIsAClearErrorAndIsNeverRewritten) {
  const std::string good = "{\"Software/Velmarch/KVR\": {\"NumericIP\": \"true\"}}";
  // Some of these are valid JSON and break only the registry's own rules: two levels, text as
  // values, and names that are unique without case. The last one would be an acceptable empty
  // registry, but its 4194304 blanks plus two characters make it too large.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"truncated", "{\"Software/Velmarch/KVR\": {\"NumericIP\": \"tr"},
      {"top level array", "[]"},
      {"key holds text", "{\"Software/Velmarch/KVR\": \"x\"}"},
      {"value is a number", "{\"Software/Velmarch/KVR\": {\"ThreadPoolSize\": 12}}"},
      {"value is an object", "{\"Software/Velmarch/KVR\": {\"a\": {\"b\": \"c\"}}}"},
      {"names repeated without case", "{\"Software/Velmarch/KVR\": {\"a\": \"1\", \"A\": \"2\"}}"},
      {"keys repeated without case", "{\"Software/Velmarch/KVR\": {}, \"software\\\\velmarch\\\\kvr\": {}}"},
      {"invalid UTF-8", "{\"Software/Velmarch/KVR\": {\"a\": \"\xC3\"}}"},
      {"trailing text", good + " {}"},
      {"too large", std::string(4u << 20, ' ') + "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(machineFile(), c.text);
    CompanyRegistry kvr(u"KVR");
    try {
      kvr.ReadValue(u"NumericIP");
      // ADD_FAILURE, unlike FAIL, does not leave the function, so the checks below and the
      // remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const SRegistryException& e) {
      EXPECT_EQ(e.getPath(), machineFile().string());
      EXPECT_FALSE(e.getReason().empty());
    }
    // A change starts from the content of the file, so a file that cannot be parsed has to stop
    // it. Going on as if it were empty would wipe out the other values.
    EXPECT_THROW(kvr.WriteValue(u"Other", u"v"), SRegistryException);
    EXPECT_THROW(kvr.DeleteValue(u"NumericIP"), SRegistryException);
    EXPECT_EQ(ReadText(machineFile()), c.text);
  }
}

// The parser's own text quotes what it read last, which may be a password.
TEST_F(RegistryFileTest, ParseErrorsTellThePlaceNotTheText) {
  WriteText(machineFile(), "{\"Software/Velmarch/SocksServers/1\": {\n  \"Password\": \"s3cret\n\"}}");
  try {
    CompanyRegistry(u"SocksServers/1").ReadValue(u"Password");
    FAIL() << "no exception";
  } catch (const SRegistryException& e) {
    EXPECT_EQ(e.getReason(), "malformed registry file: not valid JSON at line 2, column 22");
    EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos);
  }
}

TEST_F(RegistryFileTest, UnreadableFileIsAClearError) {
  // A folder in the place of the file cannot be read even by root, whom a removed read permission
  // would not stop.
  fs::create_directory(machineFile());
  try {
    CompanyRegistry().ReadValue(u"x");
    FAIL() << "no exception";
  } catch (const SRegistryException& e) {
    EXPECT_EQ(e.getPath(), machineFile().string());
    EXPECT_NE(std::string(e.what()).find(machineFile().string()), std::string::npos);
  }
}

TEST_F(RegistryFileTest, KeysAndNamesAreComparedWithoutCase) {
  CompanyRegistry(u"KVR").WriteValue(u"NumericIP", u"false");
  // Both slashes separate key names, and leading, doubled and trailing ones are ignored, so this
  // names the same key as the company view.
  Registry other(SRegistryHive::Machine, u"\\SOFTWARE\\velmarch//kvr\\");
  EXPECT_EQ(other.ReadValue(u"numericip"), SWCharString(u"false"));
  other.WriteValue(u"NUMERICIP", u"true");
  RegistryValues values = CompanyRegistry(u"KVR").EnumValues();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, SWCharString(u"NumericIP"));  // the first writer's spelling stays
  EXPECT_EQ(values[0].data, SWCharString(u"true"));
  EXPECT_NE(ReadText(machineFile()).find("\"Software/Velmarch/KVR\""), std::string::npos);
}

TEST_F(RegistryFileTest, WritesKeepOtherValuesInOrderWithMode0600) {
  // Neither folder exists yet, so the first write has to create both.
  const fs::path nested = dir_ / "a" / "b";
  SetEnvironmentVariable("ZEP_REGISTRY_DIR", nested.string());
  // The value mixes a two-byte character, a surrogate pair, a NUL and a semicolon. The explicit
  // length 2 keeps the NUL from ending the text.
  const SWCharString odd = Wide("caf\xC3\xA9 \xF0\x9F\x98\x80") + std::u16string_view(u"\0;", 2);
  CompanyRegistry kvr(u"KVR");
  kvr.WriteValue(u"NumericIP", u"true");
  OptionsRegistry().WriteValue(u"PingServerInterval", u"60");
  kvr.WriteValue(u"ConnectionPool", odd);
  // Writing an existing name again changes its data in place; it must not move behind
  // ConnectionPool.
  kvr.WriteValue(u"NumericIP", u"false");

  // Selecting the file store anew must lose nothing that was written before.
  SRegistry::UseFileStore();
  RegistryValues values = kvr.EnumValues();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].name, SWCharString(u"NumericIP"));
  EXPECT_EQ(values[0].data, SWCharString(u"false"));
  EXPECT_EQ(values[1].data, odd);
  EXPECT_EQ(OptionsRegistry().ReadValue(u"PingServerInterval"), SWCharString(u"60"));

  EXPECT_TRUE(kvr.DeleteValue(u"numericip"));
  EXPECT_FALSE(kvr.DeleteValue(u"NumericIP"));
  EXPECT_TRUE(kvr.DeleteValue(u"ConnectionPool"));
  EXPECT_EQ(ReadText(nested / "machine.json").find("KVR"), std::string::npos);  // a key without values goes

  EXPECT_EQ(Permissions(nested / "machine.json"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Permissions(nested), fs::perms::owner_all);
  // The two hives have separate files, and writing to the machine hive must not create the other.
  EXPECT_FALSE(fs::exists(nested / "user.json"));
}

// Every later read would refuse a file past the limit, so the write is refused.
TEST_F(RegistryFileTest, WritePastTheSizeLimitIsRefusedAndLeavesTheFile) {
  CompanyRegistry kvr(u"KVR");
  kvr.WriteValue(u"NumericIP", u"true");
  const std::string before = ReadText(machineFile());
  // Each x takes one byte in UTF-8, so the value alone fills 4 MiB and the names and quotes around
  // it push the file over the limit.
  const SWCharString huge(std::u16string(4u << 20, u'x'));
  try {
    kvr.WriteValue(u"Huge", huge);
    FAIL() << "no exception";
  } catch (const SRegistryException& e) {
    EXPECT_EQ(e.getPath(), machineFile().string());
  }
  EXPECT_EQ(ReadText(machineFile()), before);
  // The refusal must leave no temporary file beside the original.
  EXPECT_FALSE(fs::exists(machineFile().string() + ".tmp"));
  EXPECT_EQ(kvr.ReadValue(u"NumericIP"), SWCharString(u"true"));
}

// Other users who could read the machine file before a write still can after it.
TEST_F(RegistryFileTest, ReplacementKeepsTheModeAndOwnerOfTheFile) {
  CompanyRegistry kvr(u"KVR");
  kvr.WriteValue(u"NumericIP", u"true");
  // This mode, 0644, differs from the 0600 of a newly created registry file, so the check fails if
  // the replacement gets the mode of a new file.
  const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;
  fs::permissions(machineFile(), shared);
  const bool root = ZepTest::RunsAsRoot();
  // Changing the owner needs root. For other users the test still covers the mode, and the owner
  // stays the current user.
  if (root) ZepTest::ChangeOwner(machineFile().string(), ZepTest::kOtherUser, ZepTest::kOtherUser);
  kvr.WriteValue(u"NumericIP", u"false");
  EXPECT_EQ(Permissions(machineFile()), shared);
  EXPECT_EQ(ZepTest::OwnerOf(machineFile().string()), root ? ZepTest::kOtherUser : ZepTest::CurrentUser());
  EXPECT_EQ(kvr.ReadValue(u"NumericIP"), SWCharString(u"false"));
}

// A link is read through, but a write would replace the link itself: refused.
TEST_F(RegistryFileTest, HiveFileThatIsALinkIsReadButNotWritten) {
  const fs::path target = dir_ / "elsewhere.json";
  WriteText(target, "{\"Software/Velmarch/KVR\": {\"NumericIP\": \"true\"}}");
  fs::create_symlink(target, machineFile());
  CompanyRegistry kvr(u"KVR");
  EXPECT_EQ(kvr.ReadValue(u"NumericIP"), SWCharString(u"true"));
  try {
    kvr.WriteValue(u"NumericIP", u"false");
    FAIL() << "no exception";
  } catch (const SRegistryException& e) {
    EXPECT_EQ(e.getPath(), machineFile().string());
    EXPECT_NE(e.getReason().find("symbolic link"), std::string::npos);
  }
  // Renaming a new file over the path would have turned the link into a regular file and left the
  // target with the old value.
  EXPECT_TRUE(fs::is_symlink(machineFile()));
  EXPECT_EQ(kvr.ReadValue(u"NumericIP"), SWCharString(u"true"));
}

TEST_F(RegistryFileTest, TextThatCannotBeStoredIsRefused) {
  CompanyRegistry kvr(u"KVR");
  kvr.WriteValue(u"NumericIP", u"true");
  const std::string before = ReadText(machineFile());
  // The high surrogate has no partner and therefore no valid UTF-8 form; the 0 only ends the text.
  const char16_t lone[] = {u'a', 0xD800, 0};
  // The unpaired surrogate is refused as data, as a value name and as part of a key. A path made
  // only of separators is refused because it names no key at all.
  EXPECT_THROW(kvr.WriteValue(u"NumericIP", lone), SRegistryException);
  EXPECT_THROW(kvr.WriteValue(lone, u"x"), SRegistryException);
  EXPECT_THROW(CompanyRegistry(lone).WriteValue(u"x", u"y"), SRegistryException);
  EXPECT_THROW(Registry(SRegistryHive::Machine, u"/").WriteValue(u"x", u"y"), SRegistryException);
  EXPECT_EQ(ReadText(machineFile()), before);
}

TEST_F(RegistryFileTest, WriterKilledBeforeReplacingLeavesTheOldFile) {
  CompanyRegistry kvr(u"KVR");
  kvr.WriteValue(u"NumericIP", u"true");
  const std::string before = ReadText(machineFile());

  // The hook is set inside the child after the fork, so it exists only in that process. The kill
  // comes after the temporary file is written and before it takes the place of the old one, and no
  // destructor gets to clean up.
  const ProcessEnd end = ForkedChild([] {
                           SRegistry::SetBeforeReplaceHookForTesting([] { ZepTest::KillThisProcess(); });
                           CompanyRegistry(u"KVR").WriteValue(u"ConnectionPool", u"7");
                           return 0;
                         }).Wait();
  // A child that returned 0 would mean that the hook was not called and the test proved nothing.
  ASSERT_TRUE(end.signalled);
  EXPECT_TRUE(end.killed);
  EXPECT_EQ(ReadText(machineFile()), before);
  EXPECT_TRUE(fs::exists(machineFile().string() + ".tmp"));  // the dead writer's leftover
  EXPECT_EQ(kvr.ReadValue(u"ConnectionPool"), SWCharString());

  kvr.WriteValue(u"ThreadPoolSize", u"32");  // the dead writer's lock is gone
  EXPECT_EQ(kvr.ReadValue(u"NumericIP"), SWCharString(u"true"));
  EXPECT_EQ(kvr.ReadValue(u"ThreadPoolSize"), SWCharString(u"32"));
  // The leftover must neither block the next writer nor stay behind after its successful write.
  EXPECT_FALSE(fs::exists(machineFile().string() + ".tmp"));
}

TEST_F(RegistryFileTest, ConcurrentThreadsKeepEachOthersValues) {
  // The threads write 8 * 15 = 120 different names. If two of them read the same state and both
  // replaced the file, the later one would drop the other's value and the final count would be
  // lower.
  constexpr int kThreads = 8, kWrites = 15;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // Each thread has a view of its own, so the protection cannot depend on sharing a Registry
      // object.
      CompanyRegistry kvr(u"KVR");
      for (int i = 0; i < kWrites; ++i)
        kvr.WriteValue(Wide("t" + std::to_string(t) + "-" + std::to_string(i)), Wide(std::to_string(i)));
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(CompanyRegistry(u"KVR").EnumValues().size(), static_cast<size_t>(kThreads * kWrites));
}

TEST_F(RegistryFileTest, ConcurrentProcessesKeepEachOthersValues) {
  constexpr int kWrites = 40;
  // The prefix keeps the names of the two processes apart, so both sets of 40 must be present at
  // the end.
  auto writeAll = [](const std::string& prefix) {
    UserCompanyRegistry cache(u"Enterprise/CMSClusterMembers");
    for (int i = 0; i < kWrites; ++i) cache.WriteValue(Wide("@" + prefix + std::to_string(i)), u"h;");
  };
  // The child starts before the parent writes, so that the two loops can overlap. A lock that
  // works only between threads of one process would lose values here.
  ForkedChild child([&] {
    writeAll("child");
    return 0;
  });
  writeAll("parent");
  const ProcessEnd end = child.Wait();
  // A child that was ended by a signal has no exit code, so this is checked before the value is
  // read.
  ASSERT_TRUE(end.exitCode.has_value());
  EXPECT_EQ(*end.exitCode, 0);
  EXPECT_EQ(UserCompanyRegistry(u"Enterprise/CMSClusterMembers").EnumValues().size(), 2u * kWrites);
}

TEST_F(RegistryFileTest, InMemoryStoreTouchesNoFile) {
  SRegistry::UseInMemoryStoreForTesting();
  CompanyRegistry(u"KVR").WriteValue(u"NumericIP", u"false");
  // The same key and name in the other hive must stay a separate value in memory as well.
  UserCompanyRegistry(u"KVR").WriteValue(u"NumericIP", u"true");
  EXPECT_EQ(CompanyRegistry(u"kvr").ReadValue(u"numericip"), SWCharString(u"false"));
  EXPECT_EQ(UserCompanyRegistry(u"KVR").ReadValue(u"NumericIP"), SWCharString(u"true"));
  EXPECT_TRUE(fs::is_empty(dir_));
  // Selecting the memory store again starts with an empty one, which lets a test begin without
  // values from an earlier one.
  SRegistry::UseInMemoryStoreForTesting();
  EXPECT_EQ(CompanyRegistry(u"KVR").ReadValue(u"NumericIP"), SWCharString());
}

TEST(SRegistry, FileLocationsFollowTheEnvironment) {
  const char* saved[] = {"ZEP_REGISTRY_DIR", "HOME", "XDG_CONFIG_HOME"};
  std::vector<std::pair<std::string, bool>> old;
  for (const char* name : saved) {
    const char* v = std::getenv(name);
    // The text is copied because changing the environment may invalidate the pointer from getenv.
    // The flag keeps an unset variable apart from an empty one.
    old.emplace_back(v ? v : "", v != nullptr);
  }
  UnsetEnvironmentVariable("ZEP_REGISTRY_DIR");
  UnsetEnvironmentVariable("XDG_CONFIG_HOME");
  SetEnvironmentVariable("HOME", "/home/u");
  EXPECT_EQ(SRegistry::FilePath(SRegistryHive::Machine), "/etc/zep/registry.json");
  EXPECT_EQ(SRegistry::FilePath(SRegistryHive::User), "/home/u/.config/zep/registry.json");
  // XDG_CONFIG_HOME takes the place of the .config folder under HOME and concerns only the user
  // hive.
  SetEnvironmentVariable("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(SRegistry::FilePath(SRegistryHive::User), "/cfg/zep/registry.json");
  // This variable comes before the other locations. It puts both hives in one folder, which is why
  // their file names differ there.
  SetEnvironmentVariable("ZEP_REGISTRY_DIR", "/reg");
  EXPECT_EQ(SRegistry::FilePath(SRegistryHive::Machine), "/reg/machine.json");
  EXPECT_EQ(SRegistry::FilePath(SRegistryHive::User), "/reg/user.json");
  // A variable that was unset is removed again, since leaving it empty could mean something else
  // to later tests.
  for (size_t i = 0; i < old.size(); ++i) {
    if (old[i].second)
      SetEnvironmentVariable(saved[i], old[i].first);
    else
      UnsetEnvironmentVariable(saved[i]);
  }
}

TEST(Registry, ViewsNameTheirKeysAndHives) {
  const SWCharString company = CompanyRegistry::COMPANY_KEY;
  // The rows pin down which hive a view uses by default and which one its bool argument selects:
  // true for the machine, false for the user. An empty sub-key adds no separator, and a backslash
  // in a sub-key is stored as a slash.
  const struct {
    const char* name;
    Registry view;
    const char16_t* key;
    SRegistryHive hive;
  } cases[] = {
      {"company", CompanyRegistry(), u"Software/Velmarch", SRegistryHive::Machine},
      {"KVR", CompanyRegistry(u"KVR", true), u"Software/Velmarch/KVR", SRegistryHive::Machine},
      {"company, user", CompanyRegistry(u"KVR", false), u"Software/Velmarch/KVR", SRegistryHive::User},
      {"user company", UserCompanyRegistry(u"Enterprise"), u"Software/Velmarch/Enterprise", SRegistryHive::User},
      {"enterprise", EnterpriseRegistry(u"CMSBackendClusterMembers", true),
       u"Software/Velmarch/Enterprise/CMSBackendClusterMembers", SRegistryHive::Machine},
      {"install root", InstallRootRegistry(), u"Software/Velmarch/Enterprise/InstallRoot", SRegistryHive::User},
      {"options", OptionsRegistry(u""), u"Software/Velmarch/Enterprise/Options", SRegistryHive::Machine},
      {"options sub-key", OptionsRegistry(u"Server\\A"), u"Software/Velmarch/Enterprise/Options/Server/A",
       SRegistryHive::Machine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.view.getKeyPath(), SWCharString(c.key));
    EXPECT_EQ(c.view.getHive(), c.hive);
  }
  CompanyRegistry appended(u"KVR");
  // An empty name leaves the path alone, and a trailing slash is dropped, so appending cannot
  // produce an empty key name.
  appended.appendKey(u"");
  EXPECT_EQ(appended.getKeyPath(), company + u"/KVR");
  appended.appendKey(u"Sub/");
  EXPECT_EQ(appended.getKeyPath(), company + u"/KVR/Sub");
}

TEST(OptionsRegistry, SubKeyValuesAreSeparate) {
  SRegistry::UseInMemoryStoreForTesting();
  OptionsRegistry(u"").WriteValue(u"QuelmDirectory", u"/opt/q");
  OptionsRegistry sub(u"Sub");
  // A value missing in the sub-key is not looked up in its parent, so this stays empty although
  // the parent has one.
  EXPECT_EQ(sub.ReadValue(u"QuelmDirectory"), SWCharString());
  sub.WriteValue(u"QuelmDirectory", u"/opt/sub");
  // The options view is only a shorter way to a key under Enterprise, so both views must see the
  // same values.
  EXPECT_EQ(EnterpriseRegistry(u"Options").ReadValue(u"QuelmDirectory"), SWCharString(u"/opt/q"));
  EXPECT_EQ(EnterpriseRegistry(u"options/SUB").ReadValue(u"quelmdirectory"), SWCharString(u"/opt/sub"));
  // This test does not use the fixture, so it has to return to the file store by itself.
  SRegistry::UseFileStore();
}
