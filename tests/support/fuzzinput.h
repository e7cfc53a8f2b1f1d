#ifndef ZEPTEST_FUZZINPUT_H
#define ZEPTEST_FUZZINPUT_H

// Reads the values a fuzz target builds its structures from, front to back;
// past the end every read gives 0, so any input makes a whole structure.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZepTest {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t half() {
    const uint8_t high = byte();
    return static_cast<uint16_t>((high << 8) | byte());
  }
  uint32_t word() {
    const uint32_t high = half();
    return (high << 16) | half();
  }
  // Up to `lengthMask` characters (the length is one byte and-ed with it),
  // each from one byte; 0xFF takes a second one, for a non-ASCII character.
  std::u16string text(uint8_t lengthMask) {
    std::u16string out;
    for (uint8_t n = byte() & lengthMask; n > 0 && !empty(); --n) {
      const uint8_t c = byte();
      out += c == 0xFF ? static_cast<char16_t>(0x100 + byte()) : static_cast<char16_t>(c);
    }
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace ZepTest

#endif
