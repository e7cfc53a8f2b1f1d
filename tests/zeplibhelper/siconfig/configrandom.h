#ifndef TESTS_ZEPLIBHELPER_SICONFIG_CONFIGRANDOM_H
#define TESTS_ZEPLIBHELPER_SICONFIG_CONFIGRANDOM_H

// Seeded random data for the configuration tests' random cases.

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include <dunlib/swcharstring.h>

namespace configtest {

class Random {
 public:
  explicit Random(unsigned seed) : m_rng(seed) {}
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
  bool Coin() { return Int(0, 1) == 1; }
  int32_t Long() { return std::uniform_int_distribution<int32_t>(INT32_MIN, INT32_MAX)(m_rng); }
  double Double() { return std::uniform_real_distribution<double>(-1e9, 1e9)(m_rng); }
  // Text with the characters the bag texts escape, and beyond 7-bit ASCII.
  Dunlib400::SWCharString Text(int minLength) {
    static const std::u16string alphabet = u"aZ09 &=,{}%:;#'\"\\/\u00e9\u4e2d\U0001F600";
    std::u16string text;
    for (int n = Int(minLength, 8); n > 0; --n) {
      std::size_t at = static_cast<std::size_t>(Int(0, static_cast<int>(alphabet.size()) - 1));
      if (at > 0 && alphabet[at] >= 0xDC00 && alphabet[at] <= 0xDFFF) --at;  // keep surrogate pairs whole
      text += alphabet[at];
      if (alphabet[at] >= 0xD800 && alphabet[at] <= 0xDBFF) text += alphabet[at + 1];
    }
    return Dunlib400::SWCharString(std::move(text));
  }
  // Text of minLength .. maxLength units of a small alphabet (no surrogates).
  Dunlib400::SWCharString Text(std::u16string_view alphabet, int minLength, int maxLength) {
    std::u16string text;
    for (int n = Int(minLength, maxLength); n > 0; --n)
      text += alphabet[static_cast<std::size_t>(Int(0, static_cast<int>(alphabet.size()) - 1))];
    return Dunlib400::SWCharString(std::move(text));
  }

 private:
  std::mt19937 m_rng;
};

}  // namespace configtest

#endif
