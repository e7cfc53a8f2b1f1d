#ifndef ZEPLIBHELPER_PLONG_H
#define ZEPLIBHELPER_PLONG_H

// PLong: one signed 32-bit integer, the element type of the id and code
// arrays of a failed batch commit. Default value 0. SIArray<PLong> is
// instantiated once, in the library, with all its members.

#include <cstdint>

#include <dunlib/containers.h>

class PLong {
 public:
  PLong() noexcept = default;
  PLong(int32_t value) noexcept : value_(value) {}
  void operator=(int32_t value) noexcept { value_ = value; }
  PLong& operator=(const PLong& other) noexcept = default;
  PLong(const PLong& other) noexcept = default;
  operator int32_t() const noexcept { return value_; }

 private:
  int32_t value_ = 0;
};

extern template class std::vector<PLong>;

#endif
