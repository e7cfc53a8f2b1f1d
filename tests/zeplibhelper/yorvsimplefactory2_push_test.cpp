// The configurable factory in a process of its own, fed by the stand-in
// CMS: the CMS pushes its model over IIOP, the server answers by commit,
// and the CMS prints each response, read back here as a bag.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <testsupport/childprocess.h>

#include "servermodel/modelmessages.h"
#include "support/standincms.h"

namespace {

using namespace modeltest;
using ZepTest::ChildProcess;

std::string Table(int32_t rows) {
  return R"({"cluster": "zepcluster", "models": [{"server": "zep.Rows", "rows": )" + std::to_string(rows) + "}]}";
}

// The next response the CMS printed ("commit <bag text>"), as a bag.
ConstBagPtr NextResponse(ZepTest::StandInCms& cms) {
  while (std::optional<std::string> line = cms.NextLine()) {
    if (line->rfind("commit ", 0) != 0) continue;
    const std::u16string text(line->begin() + 7, line->end());
    return ConstBagPtr(new CWireObject(text.c_str(), Zeplibhelper400::TypeHolder::URL_VERSION_3));
  }
  return {};
}

std::string ActualOf(const ConstBagPtr& response) {
  return Describe(Nested(Nested(Nested(response, ids::kUpdateContainers), Element(1)), ids::kConfigActual));
}

TEST(YORVSimpleFactory2Push, StandInCmsPushesAndTakesResponses) {
  ZepTest::StandInCms cms(Table(20));
  ASSERT_EQ("", cms.error());
  ChildProcess peer(std::string(std::getenv("ZEP_TEST_BIN_DIR")) + "/yorvsimplefactory2_peer",
                    {"server", cms.factoryIor()});

  ConstBagPtr response = NextResponse(cms);
  ASSERT_TRUE(response);
  EXPECT_EQ(configtest::layout::ReadBool(*response, ids::kDisabled), false) << Describe(response);
  EXPECT_EQ(Long(response, ids::kConfigError), 0);
  EXPECT_NE(ActualOf(response).find("SI_VALUE=20"), std::string::npos) << Describe(response);

  cms.WriteTable(Table(300));
  response = NextResponse(cms);
  ASSERT_TRUE(response);
  EXPECT_EQ(Long(response, ids::kObjVersion), 2);
  EXPECT_NE(ActualOf(response).find("SI_VALUE=300"), std::string::npos) << Describe(response);

  cms.WriteTable(Table(5000));
  response = NextResponse(cms);
  ASSERT_TRUE(response);
  const std::string refused = ActualOf(response);
  EXPECT_NE(refused.find("SI_VALUE=300"), std::string::npos) << refused;
  EXPECT_NE(refused.find("SI_BAD_VALUE=5000"), std::string::npos) << refused;
  EXPECT_NE(refused.find("SI_ERROR_ID=7"), std::string::npos) << refused;

  EXPECT_EQ(peer.Finish(std::chrono::seconds(20)), 0);
}

}  // namespace
