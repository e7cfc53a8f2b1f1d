// The configurable factory in a process of its own, fed by the stand-in
// CMS: the CMS pushes its model over IIOP, the server answers by commit,
// and the CMS merges each response into what the server applied and
// prints it. One server lives through a sequence of table changes, each
// with the lines both processes print for it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <testsupport/childprocess.h>

#include "support/standincms.h"

namespace {

using ZepTest::ChildProcess;

constexpr std::chrono::seconds kLineTimeout{20};

std::string Table(int32_t rows, const char* mode) {
  return R"({"cluster": "zepcluster", "models": [{"server": "zep.Rows", "rows": )" + std::to_string(rows) +
         R"(, "mode": ")" + mode + R"("}]})";
}

struct Step {
  const char* what;
  int32_t rows;
  const char* mode;
  std::vector<std::string> cmsLines;
  std::vector<std::string> serverLines;
};

// The peer publishes itself disabled after its second response. Each table
// differs in size from the one before, so that the CMS sees every change.
const Step kSteps[] = {
    {"a full message lacking its install", 20, "part-missing",
     {"push zep.Rows 1"}, {"message state error 1"}},
    {"an update before any full message", 210, "update-first",
     {"push zep.Rows 2"}, {"message state error 2"}},
    {"the full message enables the server", 20, "normal",
     {"push zep.Rows 3", "commit zep.Rows version 3 disabled false config error 0 container 201 version 3: Rows=20"},
     {"message response, rows 20"}},
    {"an update's response carries the applied value", 300, "normal",
     {"push zep.Rows 4", "commit zep.Rows version 4 disabled false config error 0 container 201 version 4: Rows=300"},
     {"message response, rows 300", "published disabled"}},
    {"a stale push gets no response", 400, "stale",
     {"push zep.Rows 3"}, {"message no response, rows 300"}},
    {"the publication between pushes leaves with the next response", 500, "normal",
     {"push zep.Rows 5", "commit zep.Rows version 5 disabled true config error 0 container 201 version 5: Rows=500"},
     {"message response, rows 500"}},
    {"a refused value comes back beside the last good one", 5000, "normal",
     {"push zep.Rows 6",
      "commit zep.Rows version 6 disabled true config error 0 container 201 version 6: Rows=500 (refused 5000, error 7)"},
     {"message response, rows 500"}},
};

TEST(YORVSimpleFactory2Push, StandInCmsPushesAndMergesResponses) {
  ZepTest::StandInCms cms(Table(kSteps[0].rows, kSteps[0].mode));
  ASSERT_EQ("", cms.error());
  ChildProcess peer(std::string(std::getenv("ZEP_TEST_BIN_DIR")) + "/yorvsimplefactory2_peer",
                    {"server", cms.factoryIor(), "2"});
  ASSERT_EQ(peer.ReadLine(kLineTimeout).value_or("").rfind("started ", 0), 0u);
  ASSERT_EQ(cms.NextLine(), "register_query zep.Rows");

  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    if (&step != &kSteps[0]) cms.WriteTable(Table(step.rows, step.mode));
    for (const std::string& line : step.cmsLines) ASSERT_EQ(cms.NextLine().value_or("(none)"), line);
    for (const std::string& line : step.serverLines) ASSERT_EQ(peer.ReadLine(kLineTimeout).value_or("(none)"), line);
  }
  EXPECT_EQ(peer.Finish(std::chrono::seconds(20)), 0);
}

}  // namespace
