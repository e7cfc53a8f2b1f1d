// QBSet::query on server-like bags (eleven properties each) at 10, 100 and
// 1,000 bags, side by side with a linear scan that checks every bag against
// every term (the value text, compared without case):
//   FourIndexedTerms  name, kind, CMS and cluster: a one-bag answer;
//   OneIndexedTerm    the kind, held by a tenth of the bags;
//   OneUnindexedTerm  the validity, held by a third of the bags.
// The set has the server handler's indexes (cluster, CMS, server, name, kind,
// group) with defaultComparator.

#include <benchmark/benchmark.h>
#include <zepframework/qbset.h>

#include <string>
#include <vector>

namespace {

using namespace Zeplibhelper400;
using Dunlib400::SWCharString;

constexpr int32_t SI_ID = 2, SI_NAME = 3, SI_APS_NAME = 183, SI_SERVER = 80, SI_SERVER_KIND = 235,
                  SI_SERVER_IOR = 236, SI_SERVER_IS_ALIVE = 237, SI_CLUSTER_NAME = 240, SI_TIMESTAMP = 242,
                  SI_GROUP_ID = 670, SI_SERVER_VALID = 697;

SWCharString Text(const std::string& narrow) { return SWCharString(std::u16string(narrow.begin(), narrow.end())); }

SWCharString Kind(int i) { return Text("kind" + std::to_string(i % 10)); }
SWCharString Cms(int i) { return Text("cms" + std::to_string(i % 3)); }
SWCharString Cluster(int i) { return Text("@cluster" + std::to_string(i % 2)); }
SWCharString Name(int i) { return Text("server" + std::to_string(i)); }

std::vector<QBSet::BagPtr> Servers(int count) {
  std::vector<QBSet::BagPtr> bags;
  for (int i = 0; i < count; ++i) {
    QBSet::BagPtr bag(new CPropWireObject());
    bag->SetProperty(SI_ID, 1000 + i);
    bag->SetProperty(SI_NAME, Name(i));
    bag->SetProperty(SI_SERVER_KIND, Kind(i));
    bag->SetProperty(SI_APS_NAME, Cms(i));
    bag->SetProperty(SI_CLUSTER_NAME, Cluster(i));
    bag->SetProperty(SI_SERVER, Text("host" + std::to_string(i) + ".example.com"));
    bag->SetProperty(SI_SERVER_IOR, Text("IOR:010000001d00000049444c3a" + std::to_string(i)));
    bag->SetProperty(SI_SERVER_IS_ALIVE, true);
    bag->SetProperty(SI_SERVER_VALID, i % 3);
    bag->SetProperty(SI_GROUP_ID, 500 + i % 4);
    bag->SetProperty(SI_TIMESTAMP, 1700000000 + i);
    bags.push_back(bag);
  }
  return bags;
}

QBQuery::Ptr Terms(const QBQuery::Terms& terms) {
  QBQuery::Ptr query(new QBQuery());
  for (const auto& [id, value] : terms) query->addTerm(id, value);
  return query;
}

// The three queries; `n` is the number of bags.
QBQuery::Ptr Query(int which, int n) {
  const int k = n / 2 + 1;
  switch (which) {
    case 0:
      return Terms({{SI_NAME, Name(k)}, {SI_SERVER_KIND, Kind(k)}, {SI_APS_NAME, Cms(k)}, {SI_CLUSTER_NAME, Cluster(k)}});
    case 1:
      return Terms({{SI_SERVER_KIND, Kind(3)}});
    default:
      return Terms({{SI_SERVER_VALID, u"2"}});
  }
}

void BM_QBSetQuery(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  QBSet set(Dunlib400::SIArray<int32_t>{SI_CLUSTER_NAME, SI_APS_NAME, SI_SERVER, SI_NAME, SI_SERVER_KIND, SI_GROUP_ID});
  for (const QBSet::BagPtr& bag : Servers(n)) set.add(bag);
  const QBQuery::Ptr query = Query(static_cast<int>(state.range(0)), n);
  QBSet::BagSet result;
  for (auto _ : state) {
    set.query(query, result);
    benchmark::DoNotOptimize(result);
  }
  state.counters["hits"] = static_cast<double>(result.size());
}

void BM_LinearScan(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  const std::vector<QBSet::BagPtr> bags = Servers(n);
  const QBQuery::Terms terms = Query(static_cast<int>(state.range(0)), n)->getTerms();
  QBSet::BagSet result;
  for (auto _ : state) {
    result.clear();
    SWCharString text;
    for (const QBSet::BagPtr& bag : bags) {
      bool all = true;
      for (const auto& [id, value] : terms)
        if (!(all = bag->GetPropString(id, text) && text.equalsNoCase(value))) break;
      if (all) result.insert(bag);
    }
    benchmark::DoNotOptimize(result);
  }
  state.counters["hits"] = static_cast<double>(result.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int which : {0, 1, 2})
    for (int n : {10, 100, 1000}) b->Args({which, n});
  b->ArgNames({"query", "bags"});
}

}  // namespace

BENCHMARK(BM_QBSetQuery)->Apply(Sizes);
BENCHMARK(BM_LinearScan)->Apply(Sizes);
