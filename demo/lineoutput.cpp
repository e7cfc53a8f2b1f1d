#include "lineoutput.h"

#include <cstdio>
#include <iostream>
#include <mutex>

#include <dunlib/swcharstring.h>

namespace ZepDemo {

void WriteLine(std::string_view line) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::cout << line << std::endl;
}

std::string Printable(std::u16string_view text) {
  std::u16string shown;
  for (char16_t c : text) {
    if (c >= 0x20 && c != 0x7f) {
      shown.push_back(c);
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
    for (const char* p = escaped; *p; ++p) shown.push_back(static_cast<char16_t>(*p));
  }
  std::string narrow;
  Dunlib400::SWCharString(std::u16string_view(shown)).copyTo(narrow);
  return narrow;
}

}  // namespace ZepDemo
