/*
 * Compares rendered log lines byte for byte and checks that log files are appended to. A fixed
 * stamp replaces clock and process data, so the expected text can be written out in full.
 */
#include <dunlib/logger_impl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace Dunlib400;
using namespace Dunlib400::detail;

namespace {

LogStamp FixedStamp() {
  // 2024-05-17T08:15:02.123Z
  return LogStamp{std::chrono::system_clock::time_point(std::chrono::milliseconds(1715933702123LL)), 42, 4711};
}

}  // namespace

TEST(LogRender, OneLinePerRecordWithEscapes) {
  // The final newline is dropped and the control character is spelled out as \x01, which keeps the
  // record on one line.
  STraceRecord trace{0, "/src/libs/cpp/zeplibhelper/getior.cpp", 88,
                     SWCharString(u"GetIORViaTCPIP: Error in reading name: \x01timeout\n")};
  EXPECT_EQ(RenderTrace(FixedStamp(), trace),
            "2024-05-17T08:15:02.123Z 42:4711 TRACE 0 getior.cpp:88 GetIORViaTCPIP: Error in reading name: "
            "\\x01timeout");

  // Inside quotes, a quote and a backslash also get a backslash in front, and a newline becomes
  // \n.
  SAssertRecord report{"wireob.cpp", 7, SWCharString(u"a \"b\""), SWCharString(u"two\nlines \\ \u00E9")};
  EXPECT_EQ(RenderAssertion(FixedStamp(), report),
            "2024-05-17T08:15:02.123Z 42:4711 ASSERT wireob.cpp:7 expression=\"a \\\"b\\\"\" "
            "message=\"two\\nlines \\\\ \xC3\xA9\"");

  SEventRecord event{2, 21, 34700, {SWCharString(u"r\u00E9ason"), SWCharString(u"x\xD800")}, SWCharString(u"t")};
  // The a of the first parameter is written \x61 because it would otherwise extend the hex escape
  // before it; the lone surrogate comes out as U+FFFD.
  EXPECT_EQ(RenderEventBody(event),
            "EVENT level=2 category=21 message=34700 text=\"t\" params=[\"r\xC3\xA9\x61son\",\"x\xEF\xBF\xBD\"]");
  EXPECT_EQ(RenderEvent(FixedStamp(), event), "2024-05-17T08:15:02.123Z 42:4711 " + RenderEventBody(event));
}

TEST(LogFile, AppendsWholeLines) {
  std::filesystem::path path = std::filesystem::path(testing::TempDir()) /
                               ("logfile_" + std::to_string(LogStamp::Now().processId) + ".log");
  // Text left from an earlier run would survive, since opening appends.
  std::filesystem::remove(path);
  std::string error;
  {
    std::unique_ptr<LogFile> file = LogFile::Open(path.string(), error);
    ASSERT_TRUE(file) << error;
    file->WriteLine("first");
  }
  LogFile::Open(path.string(), error)->WriteLine("second");
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "first\nsecond\n");
  std::filesystem::remove(path);

  EXPECT_FALSE(LogFile::Open("/nonexistent-folder/x.log", error));
  EXPECT_NE(error.find("/nonexistent-folder/x.log"), std::string::npos);
}
