#ifndef DUNLIB_SFILE_H
#define DUNLIB_SFILE_H

// SFile: one open file, read and written in bytes; closed by its destructor.
// Failures throw SFileException. Movable, not copyable; one object is not to
// be used from two threads at once.
//
//   SFile file(path, SFile::READ);
//   SAnsiString text = file.readText(4096);  // throws when the file is longer

#include <cstddef>
#include <cstdint>

#include "dunlib/fileerror.h"
#include "dunlib/narrowstring.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SFileException : public SFileErrorBase {
 public:
  using SFileErrorBase::SFileErrorBase;
};

class SFile {
 public:
  // Open modes, or-ed; READ or WRITE (or both) is required.
  static constexpr uint32_t READ = 1;
  static constexpr uint32_t WRITE = 2;
  static constexpr uint32_t CREATE = 4;     // create when missing
  static constexpr uint32_t EXCLUSIVE = 8;  // with CREATE: fail when it exists
  static constexpr uint32_t TRUNCATE = 16;
  static constexpr uint32_t APPEND = 32;
  static constexpr size_t DEFAULT_TEXT_LIMIT = size_t(1) << 20;

  SFile() noexcept = default;
  // permissions: mode bits of a file that CREATE makes (the umask applies).
  SFile(const SWCharString& path, uint32_t mode, uint32_t permissions = 0600);
  ~SFile();
  SFile(SFile&& other) noexcept;
  SFile& operator=(SFile&& other) noexcept;
  SFile(const SFile&) = delete;
  SFile& operator=(const SFile&) = delete;

  void open(const SWCharString& path, uint32_t mode, uint32_t permissions = 0600);
  void close();
  bool isOpen() const noexcept { return fd_ >= 0; }
  const SWCharString& getPath() const noexcept { return path_; }

  // Up to size bytes; 0 at the end of the file.
  size_t read(void* buffer, size_t size);
  // All size bytes.
  void write(const void* data, size_t size);
  uint64_t getLength() const;
  // From the current position to the end; throws (EFBIG) when more than maxBytes remain.
  SAnsiString readText(size_t maxBytes = DEFAULT_TEXT_LIMIT);

 private:
  void closeQuietly() noexcept;
  [[noreturn]] void fail(int32_t code, const char16_t* operation) const;

  int fd_ = -1;
  SWCharString path_;
};

}  // namespace Dunlib400

#endif
