#ifndef ZEPLIBHELPER_NARROWTEXT_H
#define ZEPLIBHELPER_NARROWTEXT_H

// The UTF-8 text of a wide string, for assertion reports and the names handed
// to narrow interfaces; what copyTo wrote when the text holds an unpaired surrogate.

#include <string>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

inline std::string NarrowText(const Dunlib400::SWCharString& text) {
  std::string narrow;
  text.copyTo(narrow);
  return narrow;
}

}  // namespace Zeplibhelper400::detail

#endif
