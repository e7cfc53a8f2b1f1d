// The process-wide property-name table and the lookups between names and ids.

#include <zeplibhelper/wireob.h>

#include <array>
#include <atomic>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <dunlib/stringconv.h>
#include <dunlib/sync.h>

#include "assertreport.h"
#include "../values/decimaltext.h"
#include "../propertynames/dynamicidlimit.h"
#include "../propertynames/propertyid.h"
#include "../propertynames/propertynameindex.h"
#include "../propertynames/propertynametable.h"

namespace Zeplibhelper400 {

using Dunlib400::CS_Lock;
using Dunlib400::CS_Wrapper;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

constexpr int32_t kNumberedFirst = 0x01000000;
constexpr int32_t kDynamicBase = 0x10000000;
constexpr int32_t kIdMask = 0x1FFFFFFF;
constexpr uint32_t kNumberMask = 0xFFFFFF;
constexpr int kPrefixShift = 24;

// The numbered prefixes in index order, from index 1.
constexpr std::array<const char16_t*, 14> kNumberedPrefixes = {
    u"",          u"SI_FILE",   u"SI_TEMPLATE_DATE", u"SI_TEMPLATE_DAY", u"SI_FOLDER_NAME",
    u"SI_FOLDER_ID", u"SI_FOLDER_OBTYPE", u"SI_LOGON", u"SI_PROMPT", u"SI_VALUE",
    u"SI_ALERT",  u"SI_GROUP_MEMBER", u"SI_SUBGROUP", u"SI_SUBST_STRING"};

struct FoldedHash {
  std::size_t operator()(std::u16string_view text) const noexcept {
    std::size_t hash = 14695981039346656037ULL;
    for (char16_t c : text) hash = (hash ^ Dunlib400::FoldCase(c)) * 1099511628211ULL;
    return hash;
  }
};

struct FoldedEqual {
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept {
    return Dunlib400::CompareNoCase(a, b) == 0;
  }
};

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number of "SI_FILE12" or "#12#": digits only (the unsigned reader takes
// no sign) and at most 24 bits, beyond which it would spill into the prefix bits.
std::optional<int32_t> NameNumber(std::u16string_view text) {
  uint32_t number = 0;
  if (!Dunlib400::SWCharStringConv::FromString(text, number) || number > kNumberMask) return std::nullopt;
  return static_cast<int32_t>(number);
}

// The creation lock and the user count, reached through a function so that a
// lookup made during static initialization finds them constructed.
struct TableOwner {
  CS_Wrapper creationLock;
  int32_t users = 0;
};

TableOwner& Owner() {
  static TableOwner owner;
  return owner;
}

std::atomic<CWireObject::PropertyNameMap*> s_pPropNameMap{nullptr};
// The same table once filled: a lookup reads this alone.
std::atomic<CWireObject::PropertyNameMap*> s_filledTable{nullptr};
// Its fixed rows' names by value, indexed by id, read by id -> name without
// the table: the count is published after the names and withdrawn first.
std::atomic<const SWCharStringCI*> s_denseNames{nullptr};
std::atomic<uint32_t> s_denseCount{0};

}  // namespace

// Fixed maps, prefix maps and `dynamicLimit`: written only while filling,
// under both locks, and read without a lock once `counter` is non-zero.
// Dynamic maps, `counter` beyond the mark and `limitReported`: under `lock`.
class CWireObject::PropertyNameMap {
 public:
  using BlindMap = std::unordered_map<std::u16string_view, int32_t, FoldedHash, FoldedEqual>;

  detail::FixedNameIndex fixedRows;  // the exact, case-blind and id maps of the fixed rows
  std::unordered_map<std::u16string_view, int32_t> prefixBases;  // views into baseNames
  std::map<int32_t, SWCharString> baseNames;

  CS_Wrapper lock;
  BlindMap dynamicIds;                   // views into dynamicNames
  std::vector<SWCharStringCI> dynamicNames;  // [id - kDynamicBase - 1]
  std::atomic<int32_t> counter{0};
  std::size_t dynamicLimit = 0;
  bool limitReported = false;

  bool filled() const noexcept { return counter.load(std::memory_order_acquire) != 0; }

  std::optional<int32_t> numberedId(std::u16string_view name) const {
    if (name.empty() || !IsAsciiDigit(name.back())) return std::nullopt;
    std::size_t first = 0;
    while (!IsAsciiDigit(name[first])) ++first;
    auto prefix = prefixBases.find(name.substr(0, first));
    if (prefix == prefixBases.end()) return std::nullopt;
    std::optional<int32_t> number = NameNumber(name.substr(first));
    if (!number) return std::nullopt;
    return prefix->second | *number;
  }

  // "#n#" with n digits only and below 0x1000000; "#", "##" and the like are plain names.
  static std::optional<int32_t> hashedId(std::u16string_view name) {
    if (name.size() < 3 || name.front() != u'#' || name.back() != u'#') return std::nullopt;
    return NameNumber(name.substr(1, name.size() - 2));
  }

  std::optional<int32_t> fixedId(std::u16string_view name) const { return fixedRows.find(name); }

  // Nothing once `dynamicLimit` ids are out; the first name refused is
  // reported. A new name is kept as `stored` when given, else as a copy.
  std::optional<int32_t> dynamicId(std::u16string_view name, const SWCharStringCI* stored) {
    CS_Lock hold(lock);
    if (auto known = dynamicIds.find(name); known != dynamicIds.end()) return known->second;
    if (dynamicNames.size() >= dynamicLimit) {
      if (!limitReported) {
        limitReported = true;
        ZEP_REPORT_ASSERTION("dynamic ids < " + std::to_string(dynamicLimit),
                             "All dynamic property ids are used; new property names are refused.");
      }
      return std::nullopt;
    }
    dynamicNames.push_back(stored ? *stored : SWCharStringCI(name));
    int32_t id = counter.load(std::memory_order_relaxed) + 1;
    try {
      dynamicIds.emplace(dynamicNames.back().view(), id);
    } catch (...) {
      dynamicNames.pop_back();
      throw;
    }
    counter.store(id, std::memory_order_relaxed);
    return id;
  }

  std::size_t dynamicCount() {
    CS_Lock hold(lock);
    return dynamicNames.size();
  }

  bool dynamicName(int32_t id, SWCharStringCI& name) {
    CS_Lock hold(lock);
    int64_t index = int64_t{id} - kDynamicBase - 1;
    if (index < 0 || index >= static_cast<int64_t>(dynamicNames.size())) return false;
    name = dynamicNames[static_cast<std::size_t>(index)];
    return true;
  }

  std::optional<SWCharStringCI> numberedName(int32_t id) const {
    int32_t number = id & static_cast<int32_t>(kNumberMask);
    auto base = baseNames.find(id - number);
    if (base == baseNames.end()) return std::nullopt;
    return SWCharStringCI(base->second + detail::DecimalText(number).view());
  }

  // The name of a fixed id that no row has.
  static SWCharStringCI unnamedFixed(int32_t id) {
    return SWCharStringCI(SWCharString(u"#") + detail::DecimalText(id).view() + u"#");
  }
};

namespace {

inline CWireObject::PropertyNameMap* TableIfFilled() noexcept { return s_filledTable.load(std::memory_order_acquire); }

CWireObject::PropertyNameMap* BuiltTable() {
  CWireObject::InitializeStaticPropertyMap();
  CWireObject::PropertyNameMap* table = s_pPropNameMap.load(std::memory_order_acquire);
  if (!table) ZEP_REPORT_ASSERTION("false", "Could not allocate property name map.");
  return table;
}

// The filled table, building it first when needed; null when none can be built.
inline CWireObject::PropertyNameMap* FilledTable() {
  if (CWireObject::PropertyNameMap* table = TableIfFilled()) return table;
  return BuiltTable();
}

}  // namespace

void detail::EnsurePropertyNameTable() {
  if (!TableIfFilled()) CWireObject::InitializeStaticPropertyMap();
}

namespace {

std::optional<int32_t> FindId(std::u16string_view text, const SWCharStringCI* stored) {
  CWireObject::PropertyNameMap* table = FilledTable();
  if (!table) return std::nullopt;
  if (auto id = table->numberedId(text)) return id;
  if (auto id = CWireObject::PropertyNameMap::hashedId(text)) return id;
  if (auto id = table->fixedId(text)) return id;
  return table->dynamicId(text, stored);
}

}  // namespace

std::optional<int32_t> detail::FindPropertyId(const SWCharStringCI& name) { return FindId(name.view(), &name); }

std::optional<int32_t> detail::FindPropertyIdByView(std::u16string_view name) { return FindId(name, nullptr); }

int32_t CWireObject::LookupProperty(const SWCharStringCI& name) { return detail::FindPropertyId(name).value_or(0); }

std::size_t CWireObject::DynamicPropertyCount() {
  PropertyNameMap* table = s_pPropNameMap.load(std::memory_order_acquire);
  return table && table->filled() ? table->dynamicCount() : 0;
}

std::optional<std::u16string_view> detail::FixedPropertyName(int32_t id) {
  CWireObject::PropertyNameMap* table = FilledTable();
  id &= kIdMask;
  if (!table || id >= kNumberedFirst) return std::nullopt;
  if (const SWCharStringCI* row = table->fixedRows.name(id)) return row->view();
  return std::nullopt;
}

namespace {

// The names beyond the dense fixed rows: sparse and unnamed fixed ids,
// numbered and dynamic ids, and any id before the table is filled. Kept
// apart from the dense rows' path, which then needs no room of its own.
[[gnu::noinline]] bool NameBeyondTheDenseRows(int32_t id, SWCharStringCI& name) {
  CWireObject::PropertyNameMap* table = FilledTable();
  if (!table) return false;
  id &= kIdMask;
  if (id < kNumberedFirst) {
    if (const SWCharStringCI* row = table->fixedRows.name(id)) {
      name = *row;
    } else {
      name = CWireObject::PropertyNameMap::unnamedFixed(id);
    }
    return true;
  }
  if (id < kDynamicBase) {
    if (auto numbered = table->numberedName(id)) {
      name = *numbered;
      return true;
    }
  }
  return table->dynamicName(id, name);
}

}  // namespace

bool CWireObject::LookupProperty(int32_t id, SWCharStringCI& name) {
  // The range is chosen after the flag bits are cleared, so that a flagged
  // numbered or dynamic id is not taken for a fixed one.
  const uint32_t bare = static_cast<uint32_t>(id) & static_cast<uint32_t>(kIdMask);
  if (bare < s_denseCount.load(std::memory_order_acquire)) {
    const SWCharStringCI& row = s_denseNames.load(std::memory_order_relaxed)[bare];
    if (!row.isEmpty()) {
      name = row;
      return true;
    }
  }
  return NameBeyondTheDenseRows(id, name);
}

void CWireObject::InitializeStaticPropertyMap() {
  TableOwner& owner = Owner();
  CS_Lock creation(owner.creationLock);
  PropertyNameMap* table = s_pPropNameMap.load(std::memory_order_relaxed);
  if (!table) {
    if (owner.users != 0) ZEP_REPORT_ASSERTION("s_PropNameMapRefCount == 0", "Reference count should be zero here!");
    try {
      table = new PropertyNameMap;
    } catch (const std::bad_alloc&) {
      ZEP_REPORT_ASSERTION("pPropertyMap", "Error: pointer should not be null");
      return;
    }
    s_pPropNameMap.store(table, std::memory_order_release);
  }
  ++owner.users;
  if (table->filled()) return;

  CS_Lock fill(table->lock);
  if (table->filled()) return;
  for (std::size_t row = 0; row < detail::kPropertyNameRowCount; ++row) {
    const detail::PropertyNameRow& entry = detail::kPropertyNameRows[row];
    AddToMaps(table, entry.tcharName, entry.wideName, entry.id);
  }
  for (std::size_t index = 1; index <= kNumberedPrefixes.size(); ++index)
    InitializeStaticNumProps(table, kNumberedPrefixes[index - 1], static_cast<int32_t>(index));
  table->dynamicLimit = detail::DynamicIdLimit();
  table->fixedRows.seal();
  table->counter.store(kDynamicBase, std::memory_order_release);
  s_denseNames.store(table->fixedRows.denseNames(), std::memory_order_relaxed);
  s_denseCount.store(static_cast<uint32_t>(table->fixedRows.denseCount()), std::memory_order_release);
  s_filledTable.store(table, std::memory_order_release);
}

void CWireObject::TerminateStaticPropertyMap() {
  TableOwner& owner = Owner();
  CS_Lock creation(owner.creationLock);
  PropertyNameMap* table = s_pPropNameMap.load(std::memory_order_relaxed);
  if (!table) return;
  if (--owner.users == 0) {
    s_denseCount.store(0, std::memory_order_release);
    s_denseNames.store(nullptr, std::memory_order_relaxed);
    s_filledTable.store(nullptr, std::memory_order_release);
    s_pPropNameMap.store(nullptr, std::memory_order_release);
    delete table;
  }
}

void CWireObject::InitializeStaticNumProps(PropertyNameMap* table, const SWCharStringCI& prefix, int32_t index) {
  int32_t base = index << kPrefixShift;
  auto [entry, added] = table->baseNames.emplace(base, prefix);
  if (added) table->prefixBases.emplace(entry->second.view(), base);
}

void CWireObject::AddToMaps(PropertyNameMap* table, const char16_t* /*tcharName*/, const char16_t* wideName,
                            int32_t id) {
  table->fixedRows.add(wideName, id);
}

}  // namespace Zeplibhelper400
