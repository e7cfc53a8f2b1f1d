#ifndef TESTS_ZEPFRAMEWORK_FRAMEWORKTEST_H
#define TESTS_ZEPFRAMEWORK_FRAMEWORKTEST_H

// Helpers of the framework tests: readable wide texts in failure output, and
// the assertion reports a capture saw as (source, expression, message).

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/swcharstring.h>
#include <support/widetext.h>

namespace Dunlib400 {

inline void PrintTo(const SWCharString& text, std::ostream* out) { *out << '"' << ZepTest::Narrow(text) << '"'; }

}  // namespace Dunlib400

namespace frameworktest {

using Report = std::tuple<std::string, std::string, std::string>;

inline std::vector<Report> Reports(const Dunlib400::SLogCapture& capture) {
  std::vector<Report> reports;
  for (const Dunlib400::SAssertRecord& r : capture.Assertions())
    reports.emplace_back(r.file, ZepTest::Narrow(r.expression), ZepTest::Narrow(r.message));
  return reports;
}

}  // namespace frameworktest

#endif
