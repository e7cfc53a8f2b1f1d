#ifndef ZEPLIBHELPER_BAGNESTING_H
#define ZEPLIBHELPER_BAGNESTING_H

// BagNestingGuard: bounds the recursion of the walks that descend into nested
// bags (decoding, listing, size estimate, copies, merges). Each level holds a
// guard; a guard made more than kMaxBagWalkDepth levels deep on this thread
// is not ok(), and the walk treats that bag as one it cannot enter. The text
// writers count their levels apart (BagTextNestingGuard).

#include <cstddef>

#include "bagtextscanner.h"

namespace Zeplibhelper400::detail {

// Room for a walk that decodes as it descends (two guards a level).
inline constexpr std::size_t kMaxBagWalkDepth = 2 * kMaxBagNesting + 2;

// Each guard counts one level on this thread, among the guards of its Walk.
template <class Walk, std::size_t MaxDepth>
class NestingGuard {
 public:
  NestingGuard() noexcept : ok_(++depth_ <= MaxDepth) {}
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

  bool ok() const noexcept { return ok_; }

 private:
  static inline thread_local std::size_t depth_ = 0;
  bool ok_;
};

using BagNestingGuard = NestingGuard<struct BagWalk, kMaxBagWalkDepth>;
// The text writers, one guard a nested bag: they write no bag nested deeper
// than the readers take.
using BagTextNestingGuard = NestingGuard<struct BagTextWrite, kMaxBagNesting>;

}  // namespace Zeplibhelper400::detail

#endif
