#ifndef ZEPLIBHELPER_CDRREADER_H
#define ZEPLIBHELPER_CDRREADER_H

// CdrReader: reads CDR primitive values from one encapsulation held in
// memory, without copying it. The first octet gives the byte order (1 little
// endian, else big endian); alignment counts from that octet. Every read is
// checked against the bytes left: a read that does not fit, a count larger
// than the bytes left could hold, or a malformed string puts the reader in
// the failed state, in which every later read yields zero or empty values.
// Callers test ok() once a structure is read. Nothing is allocated on the
// word of the data.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zeplibhelper400::detail {

class CdrReader {
 public:
  // An encapsulation: the byte-order octet, then its contents.
  CdrReader(const uint8_t* data, size_t size);

  bool ok() const noexcept { return ok_; }
  size_t left() const noexcept { return size_ - pos_; }

  uint8_t ReadOctet();
  uint16_t ReadUShort();
  uint32_t ReadULong();
  // A string: ulong length counting the terminating zero, then the octets.
  std::string ReadString();
  // A sequence count whose elements take at least minElementSize octets each;
  // a count the bytes left cannot hold fails the reader and yields 0.
  uint32_t ReadCount(size_t minElementSize);
  // A sequence<octet> read as an encapsulation of its own.
  CdrReader ReadEncapsulation();
  // Skips a sequence<octet>.
  void SkipOctetSequence();
  // Moves to the next multiple of `alignment`, if that is within the data.
  bool Align(size_t alignment);

 private:
  CdrReader() = default;  // a failed, empty reader
  const uint8_t* Take(size_t count, size_t alignment);
  void Fail() noexcept { ok_ = false; }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool littleEndian_ = false;
  bool ok_ = false;
};

}  // namespace Zeplibhelper400::detail

#endif
