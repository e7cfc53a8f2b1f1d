/*
 * Tests traces, assertions and events by catching them in memory. An SLogCapture puts its switches
 * in force while it lives, keeps the records written meanwhile and restores the previous state
 * when it goes, so a test constructs one before it logs. A trace call first looks at g_traceIsOff,
 * then asks whether its level and file are wanted, and formats its parameters only after a yes;
 * Evaluated counts evaluations to make that visible.
 */
#include <dunlib/logcapture.h>
#include <dunlib/logger.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Dunlib400;

namespace {

int g_evaluations = 0;

SWCharString Evaluated(const char16_t* text) {
  ++g_evaluations;
  return SWCharString(text);
}

// std::nullopt as the level turns tracing off; a number is the highest level still written.
SLogSwitches Switches(std::optional<int32_t> level, std::vector<std::string> filter = {}, bool assertOn = true) {
  SLogSwitches switches;
  switches.traceLevel = level;
  switches.traceFilter = std::move(filter);
  switches.assertOn = assertOn;
  return switches;
}

}  // namespace

TEST(STraceObj, OffFlagSkipsTheSlowPathAndTheParameters) {
  SLogCapture capture(Switches(std::nullopt));
  EXPECT_TRUE(g_traceIsOff.load());
  g_evaluations = 0;
  STRACE(0, u"never %1", Evaluated(u"x"));
  EXPECT_EQ(g_evaluations, 0);
  // The flag alone ends the call: not even a query is recorded.
  EXPECT_TRUE(capture.Queries().empty());
  EXPECT_TRUE(capture.Traces().empty());
}

TEST(STraceObj, SlowPathDecidesBeforeParametersAreFormatted) {
  // Level 1 is the ceiling, and the filter matches part of the path: the first call fails on its
  // level (2), the second, at level 0, on its file.
  SLogCapture capture(Switches(1, {"zeplibhelper/wireob"}));
  EXPECT_FALSE(g_traceIsOff.load());
  g_evaluations = 0;
  STRACE_SOURCE("libs/cpp/zeplibhelper/wireob.cpp", 2, u"too detailed %1", Evaluated(u"x"));
  STRACE_SOURCE("libs/cpp/zeplibhelper/getior.cpp", 0, u"other source %1", Evaluated(u"x"));
  EXPECT_EQ(g_evaluations, 0);
  STRACE_SOURCE("libs/cpp/zeplibhelper/wireob.cpp", 1, u"written %1", Evaluated(u"x"));
  EXPECT_EQ(g_evaluations, 1);

  std::vector<STraceQuery> queries = capture.Queries();
  // Refused calls leave a query too, so three queries stand against one record.
  ASSERT_EQ(queries.size(), 3u);
  EXPECT_EQ(queries[0].level, 2);
  EXPECT_EQ(queries[1].file, "libs/cpp/zeplibhelper/getior.cpp");
  EXPECT_GT(queries[2].line, 0);
  std::vector<STraceRecord> traces = capture.Traces();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].text, u"written x");
  EXPECT_EQ(traces[0].line, queries[2].line);
}

TEST(STraceObj, RecordCarriesPlaceAndFormattedText) {
  SLogCapture capture;
  // Must stay directly above the STRACE call, whose line it predicts.
  const int line = __LINE__ + 1;
  STRACE(0, u"CWireObject::InitializeStaticPropertyMap() - reference count: %1 of %2 (%3)", 3, -7LL, u"ok");
  // This form takes finished text, so %1 is not treated as a placeholder.
  STraceMsg(4, "flat.c", 12, SWCharString(u"literal %1 stays"));

  std::vector<STraceRecord> traces = capture.Traces();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].level, 0);
  EXPECT_EQ(traces[0].file, __FILE__);
  EXPECT_EQ(traces[0].line, line);
  EXPECT_EQ(traces[0].text, u"CWireObject::InitializeStaticPropertyMap() - reference count: 3 of -7 (ok)");
  EXPECT_EQ(traces[1].level, 4);
  EXPECT_EQ(traces[1].file, "flat.c");
  EXPECT_EQ(traces[1].line, 12);
  EXPECT_EQ(traces[1].text, u"literal %1 stays");
}

TEST(SLogCapture, NestedCapturesRestoreTheOuterOne) {
  SLogCapture outer;
  {
    SLogCapture inner(Switches(std::nullopt, {}, false));
    EXPECT_TRUE(g_traceIsOff.load());
    EXPECT_FALSE(ShouldAssert());
    STraceMsg(0, "a.cpp", 1, SWCharString(u"to inner"));
    EXPECT_EQ(inner.Traces().size(), 1u);
  }
  // inner is destroyed at the brace above, which puts outer's switches and record list back in
  // place.
  EXPECT_FALSE(g_traceIsOff.load());
  EXPECT_TRUE(ShouldAssert());
  STraceMsg(0, "a.cpp", 2, SWCharString(u"to outer"));
  ASSERT_EQ(outer.Traces().size(), 1u);
  EXPECT_EQ(outer.Traces()[0].text, u"to outer");
  outer.Clear();
  EXPECT_TRUE(outer.Traces().empty());
}

TEST(SLogCapture, CollectsFromManyThreads) {
  SLogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < 250; ++i) {
        STRACE(0, u"thread %1 step %2", t, i);
        SLog(3, 13, 34200, u"p");
      }
    });
  }
  // Joining first makes the counts final: 4 threads times 250 steps give 1000 of each kind.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(capture.Traces().size(), 1000u);
  EXPECT_EQ(capture.Events().size(), 1000u);
}

TEST(SAssert, ReportsNarrowAndWideFormsWhenOn) {
  SLogCapture capture;
  EXPECT_TRUE(ShouldAssert());
  SAssert("wireob.cpp", 10, "buffer != NULL");
  SAssert("wireob.cpp", 11, "s_PropNameMapRefCount == 0", "Reference count should be zero here!");
  SAssert("wireob.cpp", 12, u"size > 0", u"wide message");
  // A null file is reported as an empty name, and the byte 0xE9 becomes the character U+00E9.
  SAssert(nullptr, 13, "caf\xE9", nullptr);  // not UTF-8: kept byte by byte

  std::vector<SAssertRecord> reports = capture.Assertions();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].file, "wireob.cpp");
  EXPECT_EQ(reports[0].line, 10);
  EXPECT_EQ(reports[0].expression, u"buffer != NULL");
  EXPECT_EQ(reports[0].message, u"");
  EXPECT_EQ(reports[1].message, u"Reference count should be zero here!");
  EXPECT_EQ(reports[2].expression, u"size > 0");
  EXPECT_EQ(reports[2].message, u"wide message");
  EXPECT_EQ(reports[3].file, "");
  EXPECT_EQ(reports[3].expression, u"caf\u00E9");
}

TEST(SAssert, SilentWhenOff) {
  // A trace level is still set here, so the switch for assertions is shown to work by itself.
  SLogCapture capture(Switches(0, {}, false));
  EXPECT_FALSE(ShouldAssert());
  SAssert("wireob.cpp", 10, "0");
  SAssert("wireob.cpp", 11, u"0");
  EXPECT_TRUE(capture.Assertions().empty());
}

TEST(SLog, RecordCarriesEveryField) {
  SLogCapture capture;
  SLog(2, 21, 99, u"CORBA reason\n");
  SLog(3, 14, 1, SWCharString(u"first"), u"second");
  // Ten parameters fill an event exactly to kMaxEventParams.
  SLog(0, 28, 35730, u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10");

  std::vector<SEventRecord> events = capture.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].level, 2);
  EXPECT_EQ(events[0].category, 21);
  EXPECT_EQ(events[0].messageId, 99u);
  EXPECT_EQ(events[0].params, (SIArray<SWCharString>{SWCharString(u"CORBA reason\n")}));
  EXPECT_EQ(events[0].text, u"[message 99]");  // no text for it: the placeholder
  EXPECT_EQ(events[1].text, u"Test message with first and second.");
  ASSERT_EQ(events[2].params.size(), kMaxEventParams);
  EXPECT_EQ(events[2].params[9], u"10");
  EXPECT_TRUE(capture.Traces().empty());
}

TEST(SLogger, TerminateWithoutInitializeIsHarmless) {
  SLogger::Terminate();
  // Capturing afterwards shows that the stray Terminate left the logger usable.
  SLogCapture capture(Switches(std::nullopt));
  EXPECT_TRUE(g_traceIsOff.load());
}
