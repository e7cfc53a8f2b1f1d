/*
 * Drives the C interface of the tracing and assertion library and checks what reaches the logger
 * behind it. An SLogCapture sets the switches for its scope and records the queries, traces and
 * assertions made meanwhile. The last test covers the pairing of Initialize and Terminate, which
 * needs no capture.
 */
#include <dunlib/logcapture.h>
#include <dunlib/logger.h>
#include <gtest/gtest.h>
#include <zeplibhelper/dunlibhelper.h>

using namespace Dunlib400;

namespace {

SLogSwitches TraceOff(bool assertOn = true) {
  SLogSwitches switches;
  switches.assertOn = assertOn;
  return switches;
}

}  // namespace

TEST(DunlibHelper, ShouldTraceIsFalseWithoutAskingWhenOff) {
  SLogCapture capture(TraceOff());
  EXPECT_EQ(EXTERN_C_DUNLIBHELPER_ShouldTrace(0, "host.c"), 0);
  EXTERN_C_DUNLIBHELPER_Trace("host.c", 5, 0, "not written");
  // No recorded query means that the switch is tested before the logger is asked about level and
  // file.
  EXPECT_TRUE(capture.Queries().empty());
  EXPECT_TRUE(capture.Traces().empty());
}

TEST(DunlibHelper, ShouldTraceAsksForLevelAndFileWithLineZero) {
  SLogSwitches switches;
  // With the limit at 0, level 0 passes and level 1 is refused, but both questions are recorded.
  switches.traceLevel = 0;
  SLogCapture capture(switches);
  EXPECT_EQ(EXTERN_C_DUNLIBHELPER_ShouldTrace(0, "host.c"), 1);
  EXPECT_EQ(EXTERN_C_DUNLIBHELPER_ShouldTrace(1, "host.c"), 0);
  std::vector<STraceQuery> queries = capture.Queries();
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].file, "host.c");
  EXPECT_EQ(queries[0].line, 0);
  EXPECT_EQ(queries[1].level, 1);
}

TEST(DunlibHelper, TraceWritesConvertedTextOrQuestionMark) {
  SLogCapture capture;
  // The bytes C3 A9 are UTF-8 for U+00E9. The "%1" must come out unchanged, as the text is no
  // format string.
  EXTERN_C_DUNLIBHELPER_Trace("host.c", 7, 2, "host: caf\xC3\xA9 %1");
  // FF cannot occur in UTF-8, and one bad byte turns the whole text into "?", not just that
  // character.
  EXTERN_C_DUNLIBHELPER_Trace("host.c", 8, 0, "not UTF-8 \xFF");
  std::vector<STraceRecord> traces = capture.Traces();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].level, 2);
  EXPECT_EQ(traces[0].file, "host.c");
  EXPECT_EQ(traces[0].line, 7);
  EXPECT_EQ(traces[0].text, u"host: caf\u00E9 %1");
  EXPECT_EQ(traces[1].text, u"?");
}

TEST(DunlibHelper, AssertFollowsTheSwitch) {
  {
    SLogCapture capture;
    EXPECT_EQ(EXTERN_C_DUNLIBHELPER_ShouldAssert(), 1);
    EXTERN_C_DUNLIBHELPER_Assert("host.c", 9, "p != 0", "no buffer");
    std::vector<SAssertRecord> reports = capture.Assertions();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].file, "host.c");
    EXPECT_EQ(reports[0].line, 9);
    EXPECT_EQ(reports[0].expression, u"p != 0");
    EXPECT_EQ(reports[0].message, u"no buffer");
  }
  // The block above has ended the first capture, so this one starts with its own switches and an
  // empty record.
  SLogCapture capture(TraceOff(false));
  EXPECT_EQ(EXTERN_C_DUNLIBHELPER_ShouldAssert(), 0);
  EXTERN_C_DUNLIBHELPER_Assert("host.c", 10, "0", nullptr);
  EXPECT_TRUE(capture.Assertions().empty());
}

TEST(DunlibHelper, TerminateReportsWhetherThereWasAnInitialize) {
  // Expects that no Initialize is still open in this process when the test starts.
  EXPECT_EQ(EXTERN_C_DUNLIBHELPER_Terminate(), 0);
  char program[] = "/opt/zep/bin/host";
  char* argv[] = {program, nullptr};
  EXTERN_C_DUNLIBHELPER_Initialize(1, argv);
  EXPECT_EQ(EXTERN_C_DUNLIBHELPER_Terminate(), 1);
  // An empty argument list counts as an Initialize too, so the next Terminate answers 1 and the
  // one after it 0.
  EXTERN_C_DUNLIBHELPER_Initialize(0, nullptr);
  EXPECT_EQ(EXTERN_C_DUNLIBHELPER_Terminate(), 1);
  EXPECT_EQ(EXTERN_C_DUNLIBHELPER_Terminate(), 0);
}
