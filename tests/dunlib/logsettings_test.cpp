/*
 * Checks how logging settings are built from environment variables and how the resulting switches
 * decide whether a source file may trace. ReadFrom puts a map in place of the process environment,
 * so a case sees just the variables it lists. A bad value does not throw: it is described in the
 * caller's problems vector while its setting keeps the default. The last test fills the switches
 * by hand and needs no parsing.
 */
#include <dunlib/logsettings.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Dunlib400;

namespace {

SLogSettings ReadFrom(const std::map<std::string, std::string>& environment, std::vector<std::string>& problems) {
  return SLogSettings::Read(
      [&](const char* name) -> const char* {
        auto found = environment.find(name);
        // Null stands for an unset variable, as opposed to one set to an empty text. Otherwise the
        // pointer leads into the map, which outlives the call to Read.
        return found == environment.end() ? nullptr : found->second.c_str();
      },
      problems);
}

}  // namespace

TEST(SLogSettings, DefaultsWhenNothingIsSet) {
  std::vector<std::string> problems;
  SLogSettings settings = ReadFrom({}, problems);
  EXPECT_TRUE(problems.empty());
  // In this state even a message of level 0 is not traced, as the last test shows.
  EXPECT_FALSE(settings.switches.traceLevel);
  EXPECT_TRUE(settings.switches.traceFilter.empty());
  EXPECT_TRUE(settings.switches.assertOn);
  EXPECT_TRUE(settings.traceFile.empty());
  EXPECT_EQ(settings.eventTarget, SLogSettings::EventTarget::Syslog);
}

TEST(SLogSettings, ReadsEachVariable) {
  std::vector<std::string> problems;
  // The filter is split at commas, blanks around an entry are trimmed and an empty entry is
  // dropped, so the three parts here give two names.
  SLogSettings settings = ReadFrom({{"ZEP_TRACE", "2"},
                                    {"ZEP_TRACE_FILE", "/var/log/zep/trace.log"},
                                    {"ZEP_TRACE_FILTER", " wireob , ,ocicfg.cpp"},
                                    {"ZEP_ASSERT", "OFF"},
                                    {"ZEP_EVENTLOG", "/var/log/zep/events.log"}},
                                   problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(settings.switches.traceLevel, 2);
  EXPECT_EQ(settings.traceFile, "/var/log/zep/trace.log");
  EXPECT_EQ(settings.switches.traceFilter, (std::vector<std::string>{"wireob", "ocicfg.cpp"}));
  EXPECT_FALSE(settings.switches.assertOn);
  EXPECT_EQ(settings.eventTarget, SLogSettings::EventTarget::File);
  EXPECT_EQ(settings.eventFile, "/var/log/zep/events.log");

  // Switch words match without regard to case, and "stderr" leaves the same empty traceFile as an
  // unset variable.
  settings = ReadFrom({{"ZEP_TRACE", "Off"}, {"ZEP_TRACE_FILE", "stderr"}, {"ZEP_EVENTLOG", "off"}}, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_FALSE(settings.switches.traceLevel);
  EXPECT_TRUE(settings.traceFile.empty());
  EXPECT_EQ(settings.eventTarget, SLogSettings::EventTarget::Off);
}

TEST(SLogSettings, BadValuesKeepTheirDefaultAndAreReported) {
  // The texts fail in different ways: a negative number, a word, a number too large for 32 bits,
  // and a digit followed by a stray letter.
  for (const char* trace : {"-1", "verbose", "99999999999", "1x"}) {
    SCOPED_TRACE(trace);
    std::vector<std::string> problems;
    SLogSettings settings = ReadFrom({{"ZEP_TRACE", trace}, {"ZEP_ASSERT", "maybe"}}, problems);
    EXPECT_FALSE(settings.switches.traceLevel);
    EXPECT_TRUE(settings.switches.assertOn);
    // This has to be an ASSERT, because the next lines index both entries.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("ZEP_TRACE=\""), std::string::npos);
    EXPECT_NE(problems[1].find("ZEP_ASSERT=\"maybe\""), std::string::npos);
  }
}

TEST(SLogSwitches, LevelAndSourceFilter) {
  SLogSwitches switches;
  switches.traceLevel = 1;
  switches.traceFilter = {"wireob", "ocicfg"};
  // A filter entry needs neither the folder nor the extension of the source path. With traceLevel
  // 1, levels 0 and 1 pass and level 2 does not, even for a listed source.
  EXPECT_TRUE(switches.Traces(0, "libs/cpp/zeplibhelper/wireob.cpp"));
  EXPECT_TRUE(switches.Traces(1, "ocicfg.cpp"));
  EXPECT_FALSE(switches.Traces(2, "wireob.cpp"));
  EXPECT_FALSE(switches.Traces(0, "getior.cpp"));
  // A null source matches no filter entry, but it passes once the filter is empty.
  EXPECT_FALSE(switches.Traces(0, nullptr));
  switches.traceFilter.clear();
  EXPECT_TRUE(switches.Traces(0, nullptr));
  EXPECT_FALSE(SLogSwitches().Traces(0, "wireob.cpp"));
}
