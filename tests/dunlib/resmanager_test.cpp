/*
 * Checks how message texts are found by id and locale, and how the text files behind them are
 * parsed and read. Initialize lays a folder of files named after locale numbers over the built-in
 * texts, and Terminate takes that layer away again. This state is shared by the whole process, so
 * a test that initializes must also terminate before it ends. The file tests call the parser and
 * the reader directly, without the manager.
 */
#include <dunlib/logcapture.h>
#include <dunlib/resmanager.h>
#include <dunlib/resources_impl.h>
#include <dunlib/system.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Dunlib400;
namespace fs = std::filesystem;

namespace {

// These repeat built-in messages 1 and 2 word for word, so a new wording there must be made here
// too.
const char16_t kBuiltinOne[] = u"Test message with %1 and %2.";
const char16_t kBuiltinTwo[] = u"Test message of the default locale only.";

class ResourceFolder {
 public:
  ResourceFolder()
      : path_(fs::path(testing::TempDir()) /
              ("resources_" + std::to_string(CSIProcess::GetCurrentProcessID()))) {
    // A folder left behind under the same process id would add stray texts to the lookup.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ResourceFolder() { fs::remove_all(path_); }

  void Write(const std::string& name, const std::string& content) const {
    // The stream is a temporary, closed at the end of the statement, so the content is on disk
    // before Initialize reads it. Binary mode keeps the bytes as given.
    std::ofstream(path_ / name, std::ios::binary) << content;
  }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

}  // namespace

// Needs a process in which no folder is loaded, as the final Terminate must find nothing to end.
// An id without a text yields "[message N]", and 4000000000 would turn negative if ids were signed
// 32-bit numbers.
TEST(SResManager, BuiltinTextsWithoutInitialize) {
  EXPECT_EQ(SResManager::LoadStringW(1), SWCharString(kBuiltinOne));
  EXPECT_EQ(SResManager::LoadStringW(1, SResManager::DEFAULT_LOCALE), SWCharString(kBuiltinOne));
  EXPECT_EQ(SResManager::LoadStringW(2, 1031), SWCharString(kBuiltinTwo));  // no German texts: 1033
  EXPECT_EQ(SResManager::LoadStringW(4000000000u), SWCharString(u"[message 4000000000]"));
  EXPECT_EQ(SResManager::LoadStringW(0, 1036), SWCharString(u"[message 0]"));
  EXPECT_FALSE(SResManager::Terminate());
}

// The lookup goes from the folder's file for the locale to the folder's 1033.txt, then to the
// built-in texts. For locale 1036, id 2 is found in 1036.txt, while id 1 falls back to the
// override in 1033.txt.
TEST(SResManager, OverrideFolderTakesPrecedenceTextByText) {
  ResourceFolder folder;
  folder.Write("1033.txt", "1\tOverridden default %1\n3\tOnly in the folder\nbad line\n");
  // The "a" is written as \x61 because a hex escape takes in all hex digits that follow it:
  // "\xA7a" would be read as one escape.
  folder.Write("1036.txt", "2\tTexte fran\xC3\xA7\x61is\n");
  fs::create_directory(fs::path(folder.path()) / "1040.txt");  // not a file

  SLogCapture capture;
  ASSERT_TRUE(SResManager::Initialize(folder.path()));
  EXPECT_EQ(SResManager::LoadStringW(1), SWCharString(u"Overridden default %1"));
  EXPECT_EQ(SResManager::LoadStringW(2), SWCharString(kBuiltinTwo));
  EXPECT_EQ(SResManager::LoadStringW(3), SWCharString(u"Only in the folder"));
  EXPECT_EQ(SResManager::LoadStringW(2, 1036), SWCharString(u"Texte fran\u00E7ais"));
  EXPECT_EQ(SResManager::LoadStringW(1, 1036), SWCharString(u"Overridden default %1"));
  EXPECT_EQ(SResManager::LoadStringW(1, 1040), SWCharString(u"Overridden default %1"));
  EXPECT_EQ(SResManager::LoadStringW(77), SWCharString(u"[message 77]"));

  std::vector<STraceRecord> traces = capture.Traces();
  // Asserted, not just expected, because the next lines index both records. The bad line costs
  // only itself: ids 1 and 3 of the same file were loaded above.
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_NE(traces[0].text.find(u"1033.txt line 3: expected a decimal id"), SWCharString::npos);
  EXPECT_NE(traces[1].text.find(u"1040.txt is not a readable file"), SWCharString::npos);

  EXPECT_TRUE(SResManager::Terminate());
  EXPECT_EQ(SResManager::LoadStringW(1), SWCharString(kBuiltinOne));
  EXPECT_FALSE(SResManager::Terminate());
}

// A failed Initialize reports one trace and still counts as initialized, so Terminate returns true
// and has to be called here as well.
TEST(SResManager, MissingFolderFallsBackToBuiltinTexts) {
  SLogCapture capture;
  EXPECT_FALSE(SResManager::Initialize("/nonexistent-resource-folder"));
  EXPECT_EQ(SResManager::LoadStringW(1), SWCharString(kBuiltinOne));
  EXPECT_EQ(capture.Traces().size(), 1u);
  EXPECT_TRUE(SResManager::Terminate());
}

TEST(SResManager, FileInfoGivesTheBuildVersion) {
  SWCharString version = SResManager::LoadFileInfo(u"ProductVersion");
  EXPECT_FALSE(version.isEmpty());
  EXPECT_EQ(SResManager::LoadFileInfo(u"FileVersion"), version);
  EXPECT_TRUE(SResManager::LoadFileInfo(u"CompanyName").isEmpty());
}

TEST(ResourceFile, ParsesLinesAndSkipsMalformedOnes) {
  detail::ResourceTable table;
  std::vector<detail::ResourceFileProblem> problems = detail::ParseResourceFile(
      "\xEF\xBB\xBF# comment\r\n"
      "\n"
      "10\tfirst\\nsecond\\tcol \\\\ \\x\r\n"
      "11\tfirst version\n"
      "11\treplaced\n"
      "12 no tab\n"
      "x1\tnot an id\n"
      "4294967296\ttoo large\n"
      "13\tbad \xC3\n"
      "4294967295\t\n"
      "14\tno final line feed",
      table);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0].line, 6u);
  EXPECT_EQ(problems[1].line, 7u);
  EXPECT_EQ(problems[2].line, 8u);
  EXPECT_EQ(problems[3].line, 9u);
  EXPECT_EQ(problems[3].what, "the text is not UTF-8");
  EXPECT_EQ(table.size(), 4u);
  // An unknown escape such as \x keeps its backslash, and the carriage return before the line feed
  // is dropped.
  EXPECT_EQ(table[10], SWCharString(u"first\nsecond\tcol \\ \\x"));
  EXPECT_EQ(table[11], SWCharString(u"replaced"));
  EXPECT_EQ(table[4294967295u], SWCharString(u""));
  EXPECT_EQ(table[14], SWCharString(u"no final line feed"));
}

TEST(ResourceFile, BuiltinFilesAreWellFormed) {
  bool hasDefault = false;
  for (const detail::BuiltinResourceFile& file : detail::BuiltinResourceFiles()) {
    SCOPED_TRACE(file.locale);
    // A fresh table for each file keeps the locales apart.
    detail::ResourceTable table;
    EXPECT_TRUE(detail::ParseResourceFile(file.content, table).empty());
    hasDefault = hasDefault || file.locale == SResManager::DEFAULT_LOCALE;
  }
  EXPECT_TRUE(hasDefault);
}

TEST(ResourceFile, ReadRefusesOversizedFiles) {
  ResourceFolder folder;
  folder.Write("1033.txt", "1\tabc\n");
  std::string content;
  std::string path = folder.path() + "/1033.txt";
  // The file has 6 bytes, so the limit is inclusive: 6 reads it and 5 refuses it. A refusal also
  // empties the text left in the buffer by the earlier read.
  EXPECT_EQ(detail::ReadWholeFile(path, 6, content), detail::FileRead::Done);
  EXPECT_EQ(content, "1\tabc\n");
  EXPECT_EQ(detail::ReadWholeFile(path, 5, content), detail::FileRead::Refused);
  EXPECT_TRUE(content.empty());
  EXPECT_EQ(detail::ReadWholeFile(folder.path() + "/9.txt", 6, content), detail::FileRead::Missing);
}
