// Name -> id and id -> name over the whole fixed table: the library's lookup
// against a plain std::unordered_map, a gperf perfect hash of the same rows
// (exact and --ignore-case, handed the library's own string type) and, for
// id -> name, a plain array of counted strings indexed by id. Every
// benchmark reports its heap allocations per lookup.

#include <benchmark/benchmark.h>
#include "allocationcounter.h"
#include <propertyname_rows.h>
#include <zeplibhelper/propertynames.h>
#include <zeplibhelper/wireob.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Zeplibhelper400;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

using Row = PropertyNameRowConstants;
const auto& kRows = kPropertyNameRowConstants;

namespace exact {
#include "propertynames_gperf.inc"
}
namespace blind {
#include "propertynames_gperf_nocase.inc"
}

// Lookups per iteration, and the loop's allocations per lookup.
class PerLookup {
 public:
  void Report(benchmark::State& state, size_t lookups) const {
    const int64_t total = state.iterations() * static_cast<int64_t>(lookups);
    state.SetItemsProcessed(total);
    allocations_.Report(state, total);
  }

 private:
  zepbench::AllocationsPerItem allocations_;
};

// gperf takes 8-bit text: the name's characters, as the library would have to
// hand them; a name with a character beyond 7 bits is in no row.
template <class Lookup>
int32_t GperfId(const SWCharStringCI& name, Lookup lookup) {
  char narrow[128];
  const std::u16string_view wide = name.view();
  if (wide.size() > sizeof narrow) return 0;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] > 0x7F) return 0;
    narrow[i] = static_cast<char>(wide[i]);
  }
  const auto* row = lookup(narrow, wide.size());
  return row ? row->id : 0;
}

const std::vector<SWCharStringCI>& Names() {
  static const std::vector<SWCharStringCI> names = [] {
    std::vector<SWCharStringCI> all;
    for (const Row& row : kRows) all.emplace_back(row.wide);
    return all;
  }();
  return names;
}

std::vector<SWCharStringCI> LowerNames() {
  std::vector<SWCharStringCI> lower;
  for (const SWCharStringCI& name : Names()) lower.emplace_back(name.toLower());
  return lower;
}

void BM_LookupPropertyByName(benchmark::State& state) {
  CWireObject::InitializeStaticPropertyMap();
  const auto& names = Names();
  PerLookup count;
  for (auto _ : state)
    for (const SWCharStringCI& name : names) benchmark::DoNotOptimize(CWireObject::LookupProperty(name));
  count.Report(state, names.size());
}
BENCHMARK(BM_LookupPropertyByName);

void BM_LookupPropertyByNameOtherCase(benchmark::State& state) {
  CWireObject::InitializeStaticPropertyMap();
  const std::vector<SWCharStringCI> lower = LowerNames();
  PerLookup count;
  for (auto _ : state)
    for (const SWCharStringCI& name : lower) benchmark::DoNotOptimize(CWireObject::LookupProperty(name));
  count.Report(state, lower.size());
}
BENCHMARK(BM_LookupPropertyByNameOtherCase);

void BM_UnorderedMapByName(benchmark::State& state) {
  std::unordered_map<std::u16string, int32_t> map;
  for (const Row& row : kRows) map.emplace(row.wide, row.id);
  std::vector<std::u16string> names;
  for (const Row& row : kRows) names.emplace_back(row.wide);
  PerLookup count;
  for (auto _ : state)
    for (const std::u16string& name : names) benchmark::DoNotOptimize(map.find(name)->second);
  count.Report(state, names.size());
}
BENCHMARK(BM_UnorderedMapByName);

void BM_GperfByName(benchmark::State& state) {
  const auto& names = Names();
  PerLookup count;
  for (auto _ : state)
    for (const SWCharStringCI& name : names) benchmark::DoNotOptimize(GperfId(name, exact::Perfect_Hash::LookupGperf));
  count.Report(state, names.size());
}
BENCHMARK(BM_GperfByName);

void BM_GperfIgnoreCaseByNameOtherCase(benchmark::State& state) {
  const std::vector<SWCharStringCI> lower = LowerNames();
  PerLookup count;
  for (auto _ : state)
    for (const SWCharStringCI& name : lower)
      benchmark::DoNotOptimize(GperfId(name, blind::Perfect_Hash::LookupGperf));
  count.Report(state, lower.size());
}
BENCHMARK(BM_GperfIgnoreCaseByNameOtherCase);

void BM_LookupPropertyById(benchmark::State& state) {
  CWireObject::InitializeStaticPropertyMap();
  SWCharStringCI name;
  PerLookup count;
  for (auto _ : state)
    for (const Row& row : kRows) benchmark::DoNotOptimize(CWireObject::LookupProperty(row.id, name));
  count.Report(state, std::size(kRows));
}
BENCHMARK(BM_LookupPropertyById);

void BM_UnorderedMapById(benchmark::State& state) {
  std::unordered_map<int32_t, SWCharString> map;
  for (const Row& row : kRows) map.emplace(row.id, SWCharString(row.wide));
  SWCharString name;
  PerLookup count;
  for (auto _ : state)
    for (const Row& row : kRows) {
      name = map.find(row.id)->second;
      benchmark::DoNotOptimize(name);
    }
  count.Report(state, std::size(kRows));
}
BENCHMARK(BM_UnorderedMapById);

// The floor of id -> name: counted strings in an array indexed by id, handed
// out as the library hands them (a shared copy into the caller's string).
void BM_ArrayById(benchmark::State& state) {
  int32_t last = 0;
  for (const Row& row : kRows) last = std::max(last, row.id);
  std::vector<SWCharStringCI> byId(static_cast<std::size_t>(last) + 1);
  for (const Row& row : kRows) byId[static_cast<std::size_t>(row.id)] = SWCharStringCI(row.wide);
  SWCharStringCI name;
  PerLookup count;
  for (auto _ : state)
    for (const Row& row : kRows) {
      name = byId[static_cast<std::size_t>(row.id)];
      benchmark::DoNotOptimize(name);
    }
  count.Report(state, std::size(kRows));
}
BENCHMARK(BM_ArrayById);

void BM_LookupPropertyNumbered(benchmark::State& state) {
  CWireObject::InitializeStaticPropertyMap();
  const SWCharStringCI name(u"SI_FILE12");
  SWCharStringCI back;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CWireObject::LookupProperty(name));
    benchmark::DoNotOptimize(CWireObject::LookupProperty(0x02000000 + 12, back));
  }
}
BENCHMARK(BM_LookupPropertyNumbered);

}  // namespace
