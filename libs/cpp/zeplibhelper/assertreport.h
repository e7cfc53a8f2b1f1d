#ifndef ZEPLIBHELPER_ASSERTREPORT_H
#define ZEPLIBHELPER_ASSERTREPORT_H

// Assertion reports: a report names the source file, the line, the
// expression text and a message; the code then goes on with its fallback.
// Reports go to standard error until the host's logger takes them.

#include <string_view>

namespace Zeplibhelper400::detail {

void ReportAssertion(const char* file, int line, std::string_view expression, std::string_view message = {});

}  // namespace Zeplibhelper400::detail

#define ZEP_REPORT_ASSERTION(...) ::Zeplibhelper400::detail::ReportAssertion(__FILE__, __LINE__, __VA_ARGS__)

#endif
