// A pushed model through triggerStateChangeNotifications with the default
// configuration hook, at 10, 1,000 and 30,000 hosted-service edges (a
// peer's message sets the count; 30,000 edges are about 1 MB of text, inside
// omniORB's message limit):
//   KnownServices    each edge names a service of the message, none has a parameter;
//   UnknownServices  no edge names a service of the message (one report, one count).
// Each round pushes the message to a new factory (made outside the timing).

#include <benchmark/benchmark.h>
#include <dunlib/logcapture.h>
#include <zeplibhelper/yorvsimplefactory2.h>

#include <memory>
#include <vector>

#include "support/testorb.h"
#include "zeplibhelper/servermodel/modelmessages.h"

namespace {

using namespace modeltest;
using Zeplibhelper400::YORVSimpleFactory2;

CORBA::ORB_ptr Orb() { return ZepTest::SharedOrbWithBoa(); }

class PlainFactory : public YORVSimpleFactory2 {
 public:
  PlainFactory()
      : YORVSimpleFactory2(Orb(), u"zep.Bench", u"BenchKind", u"", u"zep", u"127.0.0.1", u"", u"", u"", u"", false) {}
};

BagPtr Push(int32_t edges, bool known) {
  std::vector<BagPtr> edgeList, services;
  for (int32_t i = 0; i < edges; ++i) {
    const int32_t id = 100000 + i;
    edgeList.push_back(Edge(id, 1));
    if (known) services.push_back(Service(id, u"service", u"cuid-service"));
  }
  BagPtr server = Server({1, false, {{ids::kHostedServices, MakeList(edgeList)}, {ids::kConfiguredContainers, MakeList({Edge(201, 1)})}}});
  BagPtr message = Message(kNode | kInstall | kContainer, server);
  services.push_back(Service(101, u"alpha", u"cuid-a"));
  configtest::Put(*message, {ids::kServices, MakeList(services)});
  return message;
}

void Run(benchmark::State& state, bool known) {
  const BagPtr message = Push(static_cast<int32_t>(state.range(0)), known);
  Dunlib400::SLogCapture reports;  // the reports stay in memory, not on a terminal
  for (auto _ : state) {
    state.PauseTiming();
    auto factory = std::make_unique<PlainFactory>();
    state.ResumeTiming();
    YORVSimpleFactory2::WireObjectPtr response = factory->triggerStateChangeNotifications(message.get());
    benchmark::DoNotOptimize(response);
    state.PauseTiming();
    factory.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_DefaultHookKnownServices(benchmark::State& state) { Run(state, true); }
void BM_DefaultHookUnknownServices(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_DefaultHookKnownServices)->Arg(10)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DefaultHookUnknownServices)->Arg(10)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
