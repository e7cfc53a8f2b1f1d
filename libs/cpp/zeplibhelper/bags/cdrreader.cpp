/*
 * Reads typed values by moving one position through the caller's buffer, which must outlive the
 * reader and any reader made from it. The typed reads go through Take, which aligns, checks the
 * bytes left and advances; lengths pass ReadCount first. A failure is never reset, so one test at
 * the end covers a run of reads.
 */
#include "cdrreader.h"

namespace Zeplibhelper400::detail {

CdrReader::CdrReader(const uint8_t* data, size_t size) : data_(data), size_(size), ok_(data != nullptr && size > 0) {
  if (ok_) {
    littleEndian_ = (data_[0] == 1);
    pos_ = 1;
  }
}

bool CdrReader::Align(size_t alignment) {
  if (!ok_) return false;
  // At position 5 an alignment of 4 skips 3 octets; at 8 the outer remainder turns 4 into 0.
  const size_t padding = (alignment - pos_ % alignment) % alignment;
  if (padding > left()) {
    Fail();
    return false;
  }
  pos_ += padding;
  return true;
}

const uint8_t* CdrReader::Take(size_t count, size_t alignment) {
  if (!Align(alignment)) return nullptr;
  if (count > left()) {
    Fail();
    return nullptr;
  }
  const uint8_t* at = data_ + pos_;
  pos_ += count;
  return at;
}

uint8_t CdrReader::ReadOctet() {
  const uint8_t* p = Take(1, 1);
  return p ? p[0] : 0;
}

uint16_t CdrReader::ReadUShort() {
  const uint8_t* p = Take(2, 2);
  if (!p) return 0;
  return littleEndian_ ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t CdrReader::ReadULong() {
  const uint8_t* p = Take(4, 4);
  if (!p) return 0;
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | p[littleEndian_ ? 3 - i : i];
  return value;
}

uint32_t CdrReader::ReadCount(size_t minElementSize) {
  const uint32_t count = ReadULong();
  if (!ok_) return 0;
  // Dividing the bytes left avoids the overflow that multiplying a large count could cause.
  if (minElementSize > 0 && count > left() / minElementSize) {
    Fail();
    return 0;
  }
  return count;
}

std::string CdrReader::ReadString() {
  const uint32_t length = ReadCount(1);
  if (!ok_) return std::string();
  // Even an empty string has length 1 for its terminating zero.
  if (length == 0) {
    Fail();
    return std::string();
  }
  const uint8_t* p = Take(length, 1);
  if (!p || p[length - 1] != 0) {
    Fail();
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(p), length - 1);
}

CdrReader CdrReader::ReadEncapsulation() {
  const uint32_t length = ReadCount(1);
  const uint8_t* p = ok_ ? Take(length, 1) : nullptr;
  if (!p || length == 0) {
    Fail();
    return CdrReader();
  }
  return CdrReader(p, length);
}

void CdrReader::SkipOctetSequence() {
  const uint32_t length = ReadCount(1);
  if (ok_) Take(length, 1);
}

}  // namespace Zeplibhelper400::detail
