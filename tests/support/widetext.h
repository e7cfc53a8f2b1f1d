#ifndef ZEPTEST_WIDETEXT_H
#define ZEPTEST_WIDETEXT_H

// UTF-8 <-> SWCharString for test data and trace messages.

#include <string>
#include <string_view>

#include <dunlib/swcharstring.h>

namespace ZepTest {

inline Dunlib400::SWCharString Wide(std::string_view text) {
  Dunlib400::SWCharString wide;
  wide.copyFrom(text);
  return wide;
}

inline std::string Narrow(const Dunlib400::SWCharString& text) {
  std::string narrow;
  text.copyTo(narrow);
  return narrow;
}

}  // namespace ZepTest

#endif
