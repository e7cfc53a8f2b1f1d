#ifndef ZEPLIBHELPER_BAGREADORDER_H
#define ZEPLIBHELPER_BAGREADORDER_H

// The entries a reader has read, handed to the bag in ascending id order. A
// bag keeps its entries in one sorted vector, where each id read out of order
// would move every entry after it: a text or sequence from a peer in
// descending order would cost time square in its length. Equal ids keep the
// order they were read in, so the last one still wins.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <zeplibhelper/typeholder.h>

namespace Zeplibhelper400::detail {

class EntriesInIdOrder {
 public:
  explicit EntriesInIdOrder(std::size_t expected) { entries_.reserve(expected); }

  void add(int32_t id, TypeHolder::Ptr holder) { entries_.emplace_back(id, std::move(holder)); }

  // store(id, holder) for each entry, by ascending id (bits 29 to 31 aside).
  template <class Store>
  void storeInIdOrder(Store&& store) {
    auto byId = [](const Entry& a, const Entry& b) { return (a.first & kIdMask) < (b.first & kIdMask); };
    if (!std::is_sorted(entries_.begin(), entries_.end(), byId))
      std::stable_sort(entries_.begin(), entries_.end(), byId);
    for (const Entry& entry : entries_) store(entry.first, entry.second);
  }

 private:
  using Entry = std::pair<int32_t, TypeHolder::Ptr>;
  static constexpr int32_t kIdMask = 0x1FFFFFFF;

  std::vector<Entry> entries_;
};

}  // namespace Zeplibhelper400::detail

#endif
