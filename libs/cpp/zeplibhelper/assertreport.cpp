/*
 * Joins file, line, expression and an optional message into one line and writes it to stderr with
 * a single call, then returns.
 */
#include "assertreport.h"

#include <cstdio>
#include <string>

namespace Zeplibhelper400::detail {

void ReportAssertion(const char* file, int line, std::string_view expression, std::string_view message) {
  std::string report = std::string("assertion ") + file + ":" + std::to_string(line) + ": " + std::string(expression);
  if (!message.empty()) report += " - " + std::string(message);
  report += '\n';
  std::fputs(report.c_str(), stderr);
}

}  // namespace Zeplibhelper400::detail
