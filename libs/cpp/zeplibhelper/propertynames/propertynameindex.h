#ifndef ZEPLIBHELPER_PROPERTYNAMEINDEX_H
#define ZEPLIBHELPER_PROPERTYNAMEINDEX_H

// The fixed rows of the name table, indexed both ways.
//
// By name: one open-addressing hash table over the case-folded names serves
// the exact and the case-blind lookup alike. Among the rows a name's probe
// meets, a row of exactly that name wins; otherwise the first row entered
// that equals it without case. A name entered twice keeps its first id.
//
// By id: the rows' names by value in an array indexed by id, as far as at
// least a quarter of its slots hold a name; the other ids in a map. The
// names are counted strings, one a row.
//
// Filled once (add, then seal) and read without a lock afterwards.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

class FixedNameIndex {
 public:
  static constexpr int32_t kDenseIds = 1 << 16;

  // `name` must outlive the index. False when the exact name is already in.
  bool add(std::u16string_view name, int32_t id);
  // Builds the by-id index; the id of a name entered twice names it once.
  void seal();

  std::optional<int32_t> find(std::u16string_view name) const noexcept;
  // The names of the ids below denseCount(), empty where the array holds no
  // row's name (the row, if any, is then in the map).
  const Dunlib400::SWCharStringCI* denseNames() const noexcept { return denseNames_.data(); }
  std::size_t denseCount() const noexcept { return denseNames_.size(); }
  // The row's name, null when no row has the id.
  const Dunlib400::SWCharStringCI* name(int32_t id) const noexcept {
    const std::size_t index = static_cast<uint32_t>(id);  // a negative id is beyond the array
    if (index < denseNames_.size() && !denseNames_[index].isEmpty()) return &denseNames_[index];
    return sparseName(id);
  }

 private:
  struct Row {
    std::u16string_view name;
    int32_t id;
  };
  struct Slot {
    uint32_t tag;   // the hash's high half
    uint32_t row;   // index + 1 into rows_; 0 for an empty slot
  };

  const Dunlib400::SWCharStringCI* sparseName(int32_t id) const noexcept;
  std::size_t denseLimit() const;
  void grow();
  void place(uint64_t hash, uint32_t row) noexcept;

  std::vector<Row> rows_;
  std::vector<Slot> slots_;  // a power of two, at most a quarter full
  std::vector<Dunlib400::SWCharStringCI> denseNames_;  // by id
  std::unordered_map<int32_t, Dunlib400::SWCharStringCI> sparseNames_;
};

}  // namespace Zeplibhelper400::detail

#endif
