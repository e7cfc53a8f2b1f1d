// Path placeholders: expansion and insertion as tables, and random round
// trips of insertion then expansion, and of the two separator forms. Each
// random case prints its seed on failure.

#include <gtest/gtest.h>

#include <string>

#include <dunlib/logcapture.h>
#include <zeplibhelper/siconfigplaceholders.h>

#include "configbags.h"
#include "configrandom.h"

namespace {

using configtest::ConfigReports;
using configtest::Random;
using Dunlib400::SLogCapture;
using Dunlib400::SWCharString;
using Zeplibhelper400::SIConfigHelper::DeNormalizeFilePath;
using Zeplibhelper400::SIConfigHelper::InsertPlaceholders;
using Zeplibhelper400::SIConfigHelper::NormalizeFilePath;
using Zeplibhelper400::SIConfigHelper::PlaceholderMap;
using Zeplibhelper400::SIConfigHelper::ReplacePlaceholders;
using ZepTest::Narrow;

struct TextCase {
  const char16_t* text;
  const char16_t* expected;
  bool reported = false;  // an unclosed "%"
};

TEST(SIConfigPlaceholders, ReplaceExpandsKnownNamesInOnePass) {
  const PlaceholderMap map{{u"ROOT", u"C:\\App"}, {u"A", u"x"}, {u"B", u"y"}, {u"P", u"%A%"}};
  const TextCase cases[] = {
      {u"%ROOT%\\bin", u"C:\\App\\bin"},
      {u"100%%", u"100%"},
      {u"%%ROOT%%", u"%ROOT%"},
      {u"%A%%B%", u"xy"},
      {u"%A%%%%B%", u"x%y"},
      {u"%P%", u"%A%"},  // a path holding a placeholder is not expanded again
      {u"%OTHER%\\x", u"%OTHER%\\x"},
      {u"%A%/%OTHER%", u"%A%/%OTHER%"},
      {u"%ROOT", u"%ROOT", true},
      {u"%A%/50%", u"%A%/50%", true},
      {u"", u""},
      {u"plain", u"plain"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    SLogCapture capture;
    EXPECT_EQ(Narrow(ReplacePlaceholders(c.text, map)), Narrow(c.expected));
    const auto reports = ConfigReports(capture);
    ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(reports[0].expression, u"0");
    }
  }
  EXPECT_EQ(Narrow(ReplacePlaceholders(u"%A%%%", {})), "%A%%%");
}

TEST(SIConfigPlaceholders, InsertReadsBack) {
  struct InsertCase {
    const char* what;
    PlaceholderMap inverted;
    const char16_t* text;
    const char16_t* expected;
  };
  const InsertCase cases[] = {
      {"one path", {{u"/opt/app", u"APPDIR"}}, u"/opt/app/bin:/opt/app", u"%APPDIR%/bin:%APPDIR%"},
      {"literal percent", {{u"/opt/app", u"APPDIR"}}, u"/opt/app/100%", u"%APPDIR%/100%%"},
      {"no map", {}, u"50%", u"50%%"},
      {"keys in ascending order", {{u"/opt", u"OPT"}, {u"/opt/app", u"APP"}}, u"/opt/app", u"%OPT%/app"},
      // A later path never matches inside a placeholder already written.
      {"inside a placeholder", {{u"/opt/app", u"APPDIR"}, {u"A", u"TMP"}}, u"/opt/app/bin", u"%APPDIR%/bin"},
      {"beside a placeholder", {{u"/opt/app", u"APPDIR"}, {u"A", u"TMP"}}, u"A/opt/appA", u"%TMP%%APPDIR%%TMP%"},
      // A path holding "%" matches the text, not half of a doubled "%%".
      {"path with percent", {{u"50%", u"HALF"}}, u"50%%", u"%HALF%%%"},
      {"path starting with percent", {{u"%b", u"B"}}, u"a%b%", u"a%B%%%"},
      // Names that would read back as something else are left out.
      {"empty name", {{u"/tmp", u""}}, u"/tmp/x", u"/tmp/x"},
      {"name with percent", {{u"/tmp", u"T%"}}, u"/tmp/x%", u"/tmp/x%%"},
      {"empty path", {{u"", u"E"}}, u"ab", u"ab"},
      {"empty text", {{u"/tmp", u"TMP"}}, u"", u""},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SWCharString inserted = InsertPlaceholders(c.text, c.inverted);
    EXPECT_EQ(Narrow(inserted), Narrow(c.expected));
    PlaceholderMap map{{u"UNUSED", u"-"}};
    for (const auto& [path, name] : c.inverted) map[name] = path;
    EXPECT_EQ(Narrow(ReplacePlaceholders(inserted, map)), Narrow(c.text));
  }
}

// The inverted map as the configurable factory makes it: in name order,
// path -> name, the later name winning.
PlaceholderMap Inverted(const PlaceholderMap& map) {
  PlaceholderMap inverted;
  for (const auto& [name, path] : map) inverted[path] = name;
  return inverted;
}

TEST(SIConfigPlaceholders, RandomInsertThenReplaceGivesTheTextBack) {
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    Random random(seed);
    // Paths overlap, hold "%" and repeat; names may be empty or hold "%".
    PlaceholderMap map;
    for (int n = random.Int(1, 4); n > 0; --n) map[random.Text(u"AB%", 0, 2)] = random.Text(u"ab/%\\", 0, 4);
    SWCharString text;
    for (int n = random.Int(0, 6); n > 0; --n) {
      auto entry = map.begin();
      std::advance(entry, random.Int(0, static_cast<int>(map.size()) - 1));
      text += random.Int(0, 1) ? entry->second.view() : random.Text(u"ab/%\\A", 1, 3).view();
    }
    const SWCharString inserted = InsertPlaceholders(text, Inverted(map));
    ASSERT_EQ(Narrow(ReplacePlaceholders(inserted, map)), Narrow(text))
        << "seed " << seed << ": text \"" << Narrow(text) << "\" inserted as \"" << Narrow(inserted) << "\"";
  }
}

TEST(SIConfigPlaceholders, SeparatorFormsReverseEachOther) {
  EXPECT_EQ(Narrow(NormalizeFilePath(u"C:\\App\\bin/x")), "C:/App/bin/x");
  EXPECT_EQ(Narrow(DeNormalizeFilePath(u"/opt/app\\x")), "\\opt\\app\\x");
  for (unsigned seed = 1; seed <= 500; ++seed) {
    Random random(seed);
    const SWCharString noSlash = random.Text(u"a%\\:", 0, 8);
    const SWCharString noBackslash = random.Text(u"a%/:", 0, 8);
    ASSERT_EQ(Narrow(DeNormalizeFilePath(NormalizeFilePath(noSlash))), Narrow(noSlash)) << "seed " << seed;
    ASSERT_EQ(Narrow(NormalizeFilePath(DeNormalizeFilePath(noBackslash))), Narrow(noBackslash)) << "seed " << seed;
  }
}

}  // namespace
