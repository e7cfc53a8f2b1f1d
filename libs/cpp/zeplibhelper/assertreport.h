#ifndef ZEPLIBHELPER_ASSERTREPORT_H
#define ZEPLIBHELPER_ASSERTREPORT_H

// Assertion reports through the host's logger (Dunlib400::SAssert): the source
// file, the line, the expression text and a message; the code then goes on
// with its fallback. The arguments are evaluated only while assertions are on.
//
//   ZEP_REPORT_ASSERTION("p");
//   ZEP_REPORT_ASSERTION("false", "Invalid type (" + std::to_string(kind) + ")");

#include <cstdint>
#include <string>

#include <string_view>

#include <dunlib/logger.h>

namespace Zeplibhelper400::detail {

inline void ReportAssertion(const char* file, int32_t line, std::string_view expression, const std::string& message = {}) {
  Dunlib400::SAssert(file, line, std::string(expression).c_str(), message.c_str());
}

}  // namespace Zeplibhelper400::detail

#define ZEP_REPORT_ASSERTION(...)                                                        \
  do {                                                                                   \
    if (::Dunlib400::ShouldAssert())                                                     \
      ::Zeplibhelper400::detail::ReportAssertion(__FILE__, __LINE__, __VA_ARGS__);       \
  } while (false)

#endif
