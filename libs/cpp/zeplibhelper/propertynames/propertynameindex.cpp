/*
 * Maps fixed names to ids and ids back to names. add appends a row and enters its number in a
 * linearly probed slot table, hashed on the folded name, so spellings that differ only in case
 * share one probe path. seal then derives the id side from the rows, and find walks the probe
 * path, preferring an exact match. Rows are never removed, so an empty slot ends a search.
 */
#include "propertynameindex.h"

#include <algorithm>
#include <cstring>

namespace Zeplibhelper400::detail {

using Dunlib400::SWCharStringCI;

namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
// The bits above the low seven in each of four 16-bit lanes; any of them set means the group needs
// FoldUnit.
constexpr uint64_t kNonAscii = 0xFF80FF80FF80FF80ULL;
constexpr std::size_t kFirstSlots = 1024;

char16_t FoldUnit(char16_t c) noexcept {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c | 0x20) : c;
  return Dunlib400::FoldCase(c);
}

// Four 7-bit units folded at once: 0x20 added to each lane from 'A' to 'Z'.
uint64_t FoldAsciiLanes(uint64_t lanes) noexcept {
  const uint64_t atLeastA = lanes + 0x003F003F003F003FULL;     // bit 7 set from 'A' (0x41)
  const uint64_t beyondZ = lanes + 0x0025002500250025ULL;      // bit 7 set from '[' (0x5B)
  // Lanes must be 7-bit on entry, so no sum carries into its neighbour. 'Z' (0x5A) gives 0x99 and
  // 0x7F and is taken; '[' (0x5B) gives 0x9A and 0x80 and is not. Shifting the 0x80 mark right by
  // two makes the 0x20 that lowers the letter.
  const uint64_t upper = atLeastA & ~beyondZ & 0x0080008000800080ULL;
  return lanes | (upper >> 2);
}

uint64_t Mix(uint64_t hash, uint64_t lanes) noexcept {
  hash = (hash ^ lanes) * kMultiplier;
  return hash ^ (hash >> 29);
}

// A hash of the name's folded units, four at a time.
uint64_t FoldedHash(std::u16string_view name) noexcept {
  // Seeding with the length keeps names apart that differ only in trailing zero units, since the
  // last group is padded with zeros.
  uint64_t hash = name.size() * kMultiplier;
  std::size_t i = 0;
  for (; i + 4 <= name.size(); i += 4) {
    uint64_t lanes;
    std::memcpy(&lanes, name.data() + i, sizeof lanes);
    // Both branches must give equal lanes for names equal without case, or find would start at the
    // wrong slot.
    if (lanes & kNonAscii) {
      lanes = 0;
      for (std::size_t k = 0; k < 4; ++k) lanes |= uint64_t{FoldUnit(name[i + k])} << (16 * k);
    } else {
      lanes = FoldAsciiLanes(lanes);
    }
    hash = Mix(hash, lanes);
  }
  if (i < name.size()) {
    uint64_t lanes = 0;
    for (std::size_t k = 0; i + k < name.size(); ++k) lanes |= uint64_t{FoldUnit(name[i + k])} << (16 * k);
    hash = Mix(hash, lanes);
  }
  return hash;
}

uint32_t TagOf(uint64_t hash) noexcept { return static_cast<uint32_t>(hash >> 32); }

// char_traits<char16_t> compares unit by unit; memcmp is far quicker.
bool Equal(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// Four units at a time while both sides are 7-bit.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (; i + 4 <= a.size(); i += 4) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (((x | y) & kNonAscii) == 0) {
      if (FoldAsciiLanes(x) != FoldAsciiLanes(y)) return false;
      continue;
    }
    for (std::size_t k = i; k < i + 4; ++k)
      if (FoldUnit(a[k]) != FoldUnit(b[k])) return false;
  }
  for (; i < a.size(); ++i)
    if (FoldUnit(a[i]) != FoldUnit(b[i])) return false;
  return true;
}

}  // namespace

bool FixedNameIndex::add(std::u16string_view name, int32_t id) {
  const uint64_t hash = FoldedHash(name);
  if (!slots_.empty()) {
    const std::size_t mask = slots_.size() - 1;
    // Only an exact repeat is refused. A spelling that differs in case gets its own row, further
    // along the same probe path, so the earlier row stays the case-blind answer.
    for (std::size_t at = hash & mask; slots_[at].row != 0; at = (at + 1) & mask)
      if (Equal(rows_[slots_[at].row - 1].name, name)) return false;
  }
  rows_.push_back({name, id});
  // The new row is already in rows_, so grow places it too and place must not be called again.
  // With 1024 slots, 256 rows fit and the 257th doubles the table; the first row creates it.
  if (rows_.size() * 4 > slots_.size()) {
    grow();
  } else {
    place(hash, static_cast<uint32_t>(rows_.size()));
  }
  return true;
}

void FixedNameIndex::grow() {
  slots_.assign(slots_.empty() ? kFirstSlots : slots_.size() * 2, Slot{0, 0});
  // Going in row order keeps earlier rows ahead of later ones with the same hash.
  for (std::size_t row = 0; row < rows_.size(); ++row)
    place(FoldedHash(rows_[row].name), static_cast<uint32_t>(row + 1));
}

void FixedNameIndex::place(uint64_t hash, uint32_t row) noexcept {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].row != 0) at = (at + 1) & mask;
  slots_[at] = Slot{TagOf(hash), row};
}

// One past the highest id below kDenseIds up to which at least a quarter of
// the ids have a row.
std::size_t FixedNameIndex::denseLimit() const {
  std::vector<int32_t> ids;
  ids.reserve(rows_.size());
  for (const Row& row : rows_)
    if (row.id >= 0 && row.id < kDenseIds) ids.push_back(row.id);
  std::sort(ids.begin(), ids.end());
  std::size_t limit = 0;
  // With ids 0, 1, 2 and 40 the limit is 3: the end 3 is within 4 * 3, but 41 exceeds 4 * 4, so id
  // 40 goes to the map.
  for (std::size_t below = 0; below < ids.size(); ++below) {
    const std::size_t end = static_cast<std::size_t>(ids[below]) + 1;
    if (end <= 4 * (below + 1)) limit = end;
  }
  return limit;
}

void FixedNameIndex::seal() {
  denseNames_.assign(denseLimit(), SWCharStringCI());
  sparseNames_.clear();
  for (const Row& row : rows_) {
    // An id keeps the name of its first row.
    if (name(row.id) != nullptr) continue;
    const std::size_t index = static_cast<uint32_t>(row.id);
    // An empty array entry means no name, so a row whose own name is empty goes to the map even
    // when its id is in range.
    if (index < denseNames_.size() && !row.name.empty()) {
      denseNames_[index] = SWCharStringCI(row.name);
    } else {
      sparseNames_.emplace(row.id, SWCharStringCI(row.name));
    }
  }
}

std::optional<int32_t> FixedNameIndex::find(std::u16string_view name) const noexcept {
  // Without slots the mask would wrap around and the probe would read outside the vector.
  if (slots_.empty()) return std::nullopt;
  const uint64_t hash = FoldedHash(name);
  const uint32_t tag = TagOf(hash);
  const std::size_t mask = slots_.size() - 1;
  std::optional<int32_t> blind;
  for (std::size_t at = hash & mask; slots_[at].row != 0; at = (at + 1) & mask) {
    // Equal names have equal tags, so a differing tag rules a row out without touching its text.
    if (slots_[at].tag != tag) continue;
    const Row& row = rows_[slots_[at].row - 1];
    if (Equal(row.name, name)) return row.id;
    // Remembered rather than returned, since an exact match may still follow on the path.
    if (!blind && EqualNoCase(row.name, name)) blind = row.id;
  }
  return blind;
}

const SWCharStringCI* FixedNameIndex::sparseName(int32_t id) const noexcept {
  auto sparse = sparseNames_.find(id);
  return sparse == sparseNames_.end() ? nullptr : &sparse->second;
}

}  // namespace Zeplibhelper400::detail
