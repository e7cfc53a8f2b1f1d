// Name -> id and id -> name over the whole fixed table: the library's lookup
// against a plain std::unordered_map and a gperf perfect hash of the same rows.

#include <benchmark/benchmark.h>
#include <propertyname_rows.h>
#include <zeplibhelper/propertynames.h>
#include <zeplibhelper/wireob.h>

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

#include "propertynames_gperf.inc"

const std::vector<SWCharStringCI>& Names() {
  static const std::vector<SWCharStringCI> names = [] {
    std::vector<SWCharStringCI> all;
    for (const Row& row : kRows) all.emplace_back(row.wide);
    return all;
  }();
  return names;
}

void BM_LookupPropertyByName(benchmark::State& state) {
  CWireObject::InitializeStaticPropertyMap();
  const auto& names = Names();
  for (auto _ : state)
    for (const SWCharStringCI& name : names) benchmark::DoNotOptimize(CWireObject::LookupProperty(name));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_LookupPropertyByName);

void BM_LookupPropertyByNameOtherCase(benchmark::State& state) {
  CWireObject::InitializeStaticPropertyMap();
  std::vector<SWCharStringCI> lower;
  for (const SWCharStringCI& name : Names()) lower.emplace_back(name.toLower());
  for (auto _ : state)
    for (const SWCharStringCI& name : lower) benchmark::DoNotOptimize(CWireObject::LookupProperty(name));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lower.size()));
}
BENCHMARK(BM_LookupPropertyByNameOtherCase);

void BM_UnorderedMapByName(benchmark::State& state) {
  std::unordered_map<std::u16string, int32_t> map;
  for (const Row& row : kRows) map.emplace(row.wide, row.id);
  std::vector<std::u16string> names;
  for (const Row& row : kRows) names.emplace_back(row.wide);
  for (auto _ : state)
    for (const std::u16string& name : names) benchmark::DoNotOptimize(map.find(name)->second);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_UnorderedMapByName);

void BM_GperfByName(benchmark::State& state) {
  std::vector<std::string> names;
  for (const Row& row : kRows) names.emplace_back(row.narrow);
  for (auto _ : state)
    for (const std::string& name : names)
      benchmark::DoNotOptimize(Perfect_Hash::LookupGperf(name.data(), name.size())->id);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_GperfByName);

void BM_LookupPropertyById(benchmark::State& state) {
  CWireObject::InitializeStaticPropertyMap();
  SWCharStringCI name;
  for (auto _ : state)
    for (const Row& row : kRows) benchmark::DoNotOptimize(CWireObject::LookupProperty(row.id, name));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kRows)));
}
BENCHMARK(BM_LookupPropertyById);

void BM_UnorderedMapById(benchmark::State& state) {
  std::unordered_map<int32_t, SWCharString> map;
  for (const Row& row : kRows) map.emplace(row.id, SWCharString(row.wide));
  SWCharString name;
  for (auto _ : state)
    for (const Row& row : kRows) {
      name = map.find(row.id)->second;
      benchmark::DoNotOptimize(name);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kRows)));
}
BENCHMARK(BM_UnorderedMapById);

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
