#ifndef ZEPLIBHELPER_FLATIDMAP_H
#define ZEPLIBHELPER_FLATIDMAP_H

// FlatIdMap: the entries of a bag, a map from int32 id to value kept as one
// vector in ascending id order. Lookups search it by halves; walks read
// adjacent entries; all entries share one allocation. Adding after the last
// id (readers add in ascending order) costs no move; any other insertion, and
// an erase, moves the later entries. Like any growth, both invalidate
// iterators; replacing a value does not.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Zeplibhelper400::detail {

template <class V>
class FlatIdMap {
 public:
  using value_type = std::pair<int32_t, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  iterator begin() noexcept { return entries_.begin(); }
  iterator end() noexcept { return entries_.end(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  void clear() noexcept { entries_.clear(); }
  void reserve(std::size_t count) { entries_.reserve(count); }

  iterator find(int32_t id) noexcept {
    iterator at = lowerBound(id);
    return at != end() && at->first == id ? at : end();
  }
  const_iterator find(int32_t id) const noexcept { return const_cast<FlatIdMap&>(*this).find(id); }
  std::size_t count(int32_t id) const noexcept { return find(id) != end() ? 1 : 0; }

  V& operator[](int32_t id) {
    iterator at = lowerBound(id);
    if (at == end() || at->first != id) at = entries_.emplace(at, id, V());
    return at->second;
  }

  // The entry of id, added with value when absent; an entry present stays.
  // The hint is where the caller expects it (end() for ascending ids).
  iterator emplace_hint(const_iterator hint, int32_t id, V value) {
    if (hint == end() && (empty() || entries_.back().first < id)) {
      entries_.emplace_back(id, std::move(value));
      return end() - 1;
    }
    iterator at = lowerBound(id);
    if (at != end() && at->first == id) return at;
    return entries_.emplace(at, id, std::move(value));
  }

  std::size_t erase(int32_t id) {
    iterator at = find(id);
    if (at == end()) return 0;
    entries_.erase(at);
    return 1;
  }

 private:
  iterator lowerBound(int32_t id) noexcept {
    // Ids mostly come in ascending order: past the last one is tested first.
    if (entries_.empty() || entries_.back().first < id) return end();
    return std::lower_bound(begin(), end(), id, [](const value_type& entry, int32_t key) { return entry.first < key; });
  }

  std::vector<value_type> entries_;
};

}  // namespace Zeplibhelper400::detail

#endif
