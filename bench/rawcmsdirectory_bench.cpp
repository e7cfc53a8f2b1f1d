// RawCMSDirectory::find against a stand-in CMS whose iterator never ends,
// rows of 10, 1,000 and 10,000-character names (a peer sets their size), 20
// a page: each find ends at a cap (QUERY_TOO_LARGE), the row cap for short
// rows and the byte cap for long ones. Counters: peak_rss_mb, the process's
// peak resident memory during the finds (its mark reset before them), and
// peak_rss_growth_mb, how far it rose above the mark at their start.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <dunlib/refcount.h>
#include <testsupport/environment.h>
#include <zepframework/rawcmsdirectory.h>
#include <zepframework/serverspec.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "support/standincms.h"
#include "support/standinservicemgr.h"
#include "support/testorb.h"
#include "support/widetext.h"

namespace {

using namespace Zeplibhelper400;

CORBA::ORB_ptr Orb() {
  static CORBA::ORB_ptr orb = ZepTest::InitTestOrb();
  return orb;
}

// The process's peak resident set in MiB; ResetPeak starts the mark anew.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

void BM_RawCMSDirectoryEndlessAnswer(benchmark::State& state) {
  ZepTest::SetEnvironmentVariable("ZEP_TEST_BIN_DIR", ZEP_BENCH_BIN_DIR);
  const auto nameLength = static_cast<size_t>(state.range(0));
  ZepTest::StandInCms cms("{\"cluster\": \"c\", \"servers\": [{\"id\": 101, \"name\": \"" + std::string(nameLength, 'n') +
                              "\", \"server\": \"srv\", \"kind\": \"pjs\"}]}",
                          {"--page-size", "20", "--endless-iterator"});
  if (!cms.error().empty()) {
    state.SkipWithError(cms.error().c_str());
    return;
  }
  const auto manager = Dunlib400::MakeRefCounted<ZepTest::StandInServiceMgr>(Orb());
  const ZepTest::ScopedServiceMgr installed(manager);
  const auto directory = Dunlib400::MakeRefCounted<RawCMSDirectory>();
  const ServerSpec::Ptr spec(new ServerSpec(u"", u"pjs", ZepTest::Wide(cms.name()), u""));
  ResetPeak();
  const double before = PeakMiB();
  for (auto _ : state) {
    IDirectory::Rows rows;
    try {
      directory->find(spec, u"user", u"SI_SERVER_NAME", 0, rows);
      state.SkipWithError("the endless answer ended");
    } catch (const ZEPFrameworkException& e) {
      if (e.errCode() != ZEPFrameworkException::QUERY_TOO_LARGE) state.SkipWithError("another failure");
    }
    cms.LinesThrough("free");
  }
  state.counters["peak_rss_mb"] = PeakMiB();
  state.counters["peak_rss_growth_mb"] = PeakMiB() - before;
}
BENCHMARK(BM_RawCMSDirectoryEndlessAnswer)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
