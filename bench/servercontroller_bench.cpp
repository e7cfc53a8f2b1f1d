// ServerController::getYORVFactoryIOR on a warm cache of 10, 100, 1,000 and
// 3,000 servers (ten kinds, or one, one CMS and cluster, filed through a
// directory that answers from memory), beside a linear scan over the same
// bags that checks the spec's fields (name when given, kind, CMS, cluster;
// compared without case) and picks round robin:
//   NamedServer  a spec that names one server;
//   SharedKind   a spec of a kind that a tenth of the servers share;
//   OneKind      a spec of the kind every server has: all are candidates.
// The controller's figures include the service manager's read lock, the
// handler lookup, the pick, filling the spec and reading the IOR; per_server
// is the time of one lookup divided by the number of servers cached.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <zepframework/servercontroller.h>

#include "../libs/cpp/zepframework/records/serverbagproperties.h"
#include "../tests/support/testservicemgr.h"

namespace {

using namespace Zeplibhelper400;
using Dunlib400::SWCharString;

const SWCharString kCms = u"127.0.0.1:6401";
const SWCharString kCluster = u"c1";

SWCharString Text(const std::string& narrow) { return SWCharString(std::u16string(narrow.begin(), narrow.end())); }
constexpr int kKinds = 10;

SWCharString Kind(int i, int kinds = kKinds) { return Text("kind" + std::to_string(i % kinds)); }
SWCharString Name(int i) { return Text("server" + std::to_string(i)); }

// Answers count servers of the asked kind from memory.
class MemoryDirectory : public IDirectory {
 public:
  MemoryDirectory(int count, int kinds) : m_count(count), m_kinds(kinds) {}
  void find(const ServerSpec::Ptr& spec, const SWCharString&, const SWCharString&, int, Rows& out) override {
    for (int i = 0; i < m_count; ++i) {
      if (Kind(i, m_kinds) != spec->getKind()) continue;
      CPropWireObject::Ptr row(new CPropWireObject());
      row->SetProperty(detail::kPropName, Name(i));
      row->SetProperty(detail::kPropServerKind, Kind(i, m_kinds));
      row->SetProperty(detail::kPropServerIsAlive, 1);
      row->SetProperty(detail::kPropDisabled, false);
      row->SetProperty(detail::kPropServerIor, Text("IOR:010000001d00000049444c3a" + std::to_string(i)));
      out.push_back(row);
    }
  }

 private:
  int m_count;
  int m_kinds;
};

struct WarmController {
  WarmController(int count, int kinds)
      : manager(new ZepTest::TestServiceMgr()), controller(new ServerController(manager.get())) {
    controller->setDirectory(IDirectory::Ptr(new MemoryDirectory(count, kinds)));
    for (int k = 0; k < kinds && k < count; ++k) {
      ServerSpec::Ptr spec(new ServerSpec(u"", Kind(k, kinds), kCms, kCluster));
      controller->getYORVFactoryIOR(spec, u"uri");
    }
  }
  Dunlib400::CSmartRefCountPtr<ZepTest::TestServiceMgr> manager;
  ServerController::Ptr controller;
};

void CountPerServer(benchmark::State& state, int count) {
  state.counters["per_server"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Resolve(benchmark::State& state, bool named, int kinds = kKinds) {
  const int count = static_cast<int>(state.range(0));
  WarmController warm(count, kinds);
  const int target = count / 2 + 3;
  for (auto _ : state) {
    ServerSpec::Ptr spec(new ServerSpec(named ? Name(target) : u"", Kind(target, kinds), kCms, kCluster));
    SWCharString ior = warm.controller->getYORVFactoryIOR(spec, u"uri");
    benchmark::DoNotOptimize(ior);
  }
  CountPerServer(state, count);
}

// Every bag of the kind's handler, then scanned for every lookup.
void Scan(benchmark::State& state, bool named, int kinds = kKinds) {
  const int count = static_cast<int>(state.range(0));
  WarmController warm(count, kinds);
  QBSet::BagSet cached;
  AbstractServerHandler::Ptr handler(
      static_cast<AbstractServerHandler*>(warm.controller->getHandler(Kind(0)).get()), Dunlib400::AddRef);
  handler->getServers()->bags(cached);
  const std::vector<QBSet::BagPtr> bags(cached.begin(), cached.end());
  const int target = count / 2 + 3;
  size_t next = 0;
  for (auto _ : state) {
    ServerSpec::Ptr spec(new ServerSpec(named ? Name(target) : u"", Kind(target, kinds), kCms, kCluster));
    const SWCharString name = spec->getName();
    const SWCharString kind = spec->getKind();
    const SWCharString cms = spec->getCMS();
    const SWCharString cluster = spec->getCluster();
    std::vector<const CPropWireObject*> matches;
    for (const QBSet::BagPtr& bag : bags) {
      if (!name.isEmpty() && !detail::TextOf(*bag, detail::kPropServer).equalsNoCase(name)) continue;
      if (!detail::TextOf(*bag, detail::kPropServerKind).equalsNoCase(kind)) continue;
      if (!detail::TextOf(*bag, detail::kPropApsName).equalsNoCase(cms)) continue;
      if (!detail::TextOf(*bag, detail::kPropClusterName).equalsNoCase(cluster)) continue;
      matches.push_back(bag.get());
    }
    SWCharString ior = matches.empty() ? SWCharString() : detail::TextOf(*matches[next++ % matches.size()],
                                                                          detail::kPropServerIor);
    benchmark::DoNotOptimize(ior);
  }
  CountPerServer(state, count);
}

void BM_ServerControllerNamedServer(benchmark::State& state) { Resolve(state, true); }
void BM_LinearScanNamedServer(benchmark::State& state) { Scan(state, true); }
void BM_ServerControllerSharedKind(benchmark::State& state) { Resolve(state, false); }
void BM_LinearScanSharedKind(benchmark::State& state) { Scan(state, false); }
void BM_ServerControllerOneKind(benchmark::State& state) { Resolve(state, false, 1); }
void BM_LinearScanOneKind(benchmark::State& state) { Scan(state, false, 1); }

BENCHMARK(BM_ServerControllerNamedServer)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);
BENCHMARK(BM_LinearScanNamedServer)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);
BENCHMARK(BM_ServerControllerSharedKind)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);
BENCHMARK(BM_LinearScanSharedKind)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);
BENCHMARK(BM_ServerControllerOneKind)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);
BENCHMARK(BM_LinearScanOneKind)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);

}  // namespace
