/*
 * Writes whole lines to standard output from several threads, with one mutex guarding both the
 * stream and the prefix.
 */
#include "lineoutput.h"

#include <cstdio>
#include <iostream>
#include <mutex>
#include <utility>

#include <dunlib/swcharstring.h>

namespace ZepDemo {

namespace {

struct Output {
  std::mutex mutex;
  std::string prefix;
};

Output& TheOutput() {
  // Created on first use, which the language makes thread-safe.
  static Output output;
  return output;
}

}  // namespace

void WriteLine(std::string_view line) {
  Output& output = TheOutput();
  std::lock_guard<std::mutex> lock(output.mutex);
  // The flush happens under the lock, so lines written here do not interleave.
  std::cout << output.prefix << line << std::endl;
}

void SetLinePrefix(std::string prefix) {
  Output& output = TheOutput();
  std::lock_guard<std::mutex> lock(output.mutex);
  output.prefix = std::move(prefix);
}

// Replaces control characters with visible escapes, so a value cannot break the line: a line feed
// becomes the four characters \x0A.
std::string Printable(std::u16string_view text) {
  std::u16string shown;
  for (char16_t c : text) {
    if (c >= 0x20 && c != 0x7f) {
      shown.push_back(c);
      continue;
    }
    // Only values up to 0x7F get here, so an escape needs five bytes with its terminator.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
    for (const char* p = escaped; *p; ++p) shown.push_back(static_cast<char16_t>(*p));
  }
  std::string narrow;
  Dunlib400::SWCharString(std::u16string_view(shown)).copyTo(narrow);
  return narrow;
}

}  // namespace ZepDemo
