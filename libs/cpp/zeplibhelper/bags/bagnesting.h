#ifndef ZEPLIBHELPER_BAGNESTING_H
#define ZEPLIBHELPER_BAGNESTING_H

// BagNestingGuard: bounds the recursion of the walks that descend into nested
// bags (decoding, listing, size estimate, copies, merges). Each level holds a
// guard; a guard made more than kMaxBagWalkDepth levels deep on this thread
// is not ok(), and the walk treats that bag as one it cannot enter.

#include <cstddef>

#include "bagtextscanner.h"

namespace Zeplibhelper400::detail {

// Room for a walk that decodes as it descends (two guards a level).
inline constexpr std::size_t kMaxBagWalkDepth = 2 * kMaxBagNesting + 2;

class BagNestingGuard {
 public:
  BagNestingGuard() noexcept : ok_(++depth_ <= kMaxBagWalkDepth) {}
  ~BagNestingGuard() { --depth_; }
  BagNestingGuard(const BagNestingGuard&) = delete;
  BagNestingGuard& operator=(const BagNestingGuard&) = delete;

  bool ok() const noexcept { return ok_; }

 private:
  static inline thread_local std::size_t depth_ = 0;
  bool ok_;
};

}  // namespace Zeplibhelper400::detail

#endif
