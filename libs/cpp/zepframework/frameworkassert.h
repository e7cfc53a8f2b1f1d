#ifndef ZEPFRAMEWORK_FRAMEWORKASSERT_H
#define ZEPFRAMEWORK_FRAMEWORKASSERT_H

// Assertion reports of the framework classes through the host's logger: the
// reporting class stands in the source field, then the line, the expression
// text and a message whose "%1" is filled from the one parameter. The code
// then goes on with its fallback. Nothing is formatted while assertions are off.
//
//   ZEP_FRAMEWORK_ASSERT("QBSet", u"false", u"Failed to get property bag for property id:%1", id);

#include <cstdint>
#include <string_view>

#include <dunlib/logger.h>
#include <dunlib/resstring.h>
#include <dunlib/stringconv.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

inline Dunlib400::SWCharString AssertParam(std::u16string_view text) { return Dunlib400::SWCharString(text); }
inline Dunlib400::SWCharString AssertParam(int64_t number) { return Dunlib400::SWCharStringConv::ToString(number); }

inline void ReportFrameworkAssertion(const char* source, int32_t line, std::u16string_view expression,
                                     std::u16string_view message) {
  Dunlib400::SAssert(source, line, expression, message);
}

template <class P>
void ReportFrameworkAssertion(const char* source, int32_t line, std::u16string_view expression,
                              std::u16string_view message, const P& param) {
  const Dunlib400::SWCharString text = AssertParam(param);
  const std::u16string_view params[] = {text.view()};
  Dunlib400::SAssert(source, line, expression, Dunlib400::SResString::Substitute(message, params, 1).view());
}

}  // namespace Zeplibhelper400::detail

#define ZEP_FRAMEWORK_ASSERT(source, ...)                                                    \
  do {                                                                                       \
    if (::Dunlib400::ShouldAssert())                                                         \
      ::Zeplibhelper400::detail::ReportFrameworkAssertion((source), __LINE__, __VA_ARGS__);  \
  } while (false)

#endif
