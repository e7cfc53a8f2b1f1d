// RawSocketDirectory against the stand-in CMS's discovery listener.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <zepframework/rawsocketdirectory.h>
#include <zepframework/serverspec.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "support/freeport.h"
#include "support/standincms.h"
#include "support/widetext.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::Narrow;
using ZepTest::StandInCms;
using ZepTest::Wide;

namespace {

const std::string kTable = R"({"cluster": "zepcluster"})";

// Keeps the rows and the failure side by side, so that a test can also check that a failed find
// left no rows behind.
struct Outcome {
  std::vector<std::string> iors;  // SI_SERVER_IOR of each row
  size_t properties = 0;          // of the first row
  std::optional<int> code;
  std::string text;
};

// Runs one find and turns a ZEPFrameworkException into a code and a text. An empty code means that
// nothing was thrown. An exception of another type is not caught here and fails the test by
// itself.
Outcome Find(const std::string& cms, const std::u16string& name = u"") {
  Outcome outcome;
  SWCharString wideCms;
  wideCms.copyFrom(cms);
  ServerSpec::Ptr spec(new ServerSpec(SWCharString(name), SWCharString(u"aps"), wideCms, SWCharString(u"")));
  IDirectory::Rows rows;
  try {
    MakeRefCounted<RawSocketDirectory>()->find(spec, u"user", u"SI_SERVER_NAME", 1, rows);
  } catch (const ZEPFrameworkException& e) {
    outcome.code = e.errCode();
    outcome.text = Narrow(e.details());
  }
  // The rows are read after a failure too, which is how the failure test sees that none were
  // added.
  for (const CPropWireObject::Ptr& row : rows) {
    SWCharString ior;
    int32_t flags = 0;
    row->GetProperty(236, ior, flags);
    outcome.iors.push_back(Narrow(ior));
    CPropList ids;
    row->GetPropertyIds(ids);
    if (outcome.properties == 0) outcome.properties = ids.size();
  }
  return outcome;
}

}  // namespace

TEST(RawSocketDirectory, AnswersOneRowWithTheFactorysIorWhateverTheName) {
  StandInCms cms(kTable);
  ASSERT_EQ("", cms.error());
  const std::string port = std::to_string(cms.port());
  // The name differs between the first two cases and the answer does not. The .invalid domain is
  // reserved and never resolves in public DNS, so the third case passes only if the host is
  // reached by another form of its name.
  struct Case {
    std::string cms;
    std::u16string name;
  } cases[] = {{cms.name(), u""}, {cms.name(), u"srv1"}, {"localhost.invalid:" + port, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cms);
    const Outcome outcome = Find(c.cms, c.name);
    EXPECT_FALSE(outcome.code) << outcome.text;
    EXPECT_EQ(outcome.iors, std::vector<std::string>{cms.factoryIor()});
    // The find asks for SI_SERVER_NAME, yet the row carries a single property, the IOR that was
    // read above.
    EXPECT_EQ(outcome.properties, 1u);
  }
}

TEST(RawSocketDirectory, FetchesALongFactoryNameAfterDoublingItsBuffers) {
  // The 3000 makes the factory's name, and with it the IOR, long. The comparison below is with the
  // whole IOR, so an answer cut off at a buffer's end would fail.
  StandInCms cms(kTable, {"--long-factory-name", "3000"});
  ASSERT_EQ("", cms.error());
  const Outcome outcome = Find(cms.name());
  EXPECT_FALSE(outcome.code) << outcome.text;
  EXPECT_EQ(outcome.iors, std::vector<std::string>{cms.factoryIor()});
}

TEST(RawSocketDirectory, FailuresGiveTheirCodes) {
  // The growth has an end: this padding of 6000 is refused as too long, whereas the long name of
  // the test above still gets through.
  StandInCms padded(kTable, {"--padded-ior", "6000"});
  ASSERT_EQ("", padded.error());
  // Stays in scope until the loop has ended, so that the port is still its own when the last case
  // connects to it.
  const ZepTest::RefusingLoopbackPort refusing;
  const uint16_t refused = refusing.port();
  struct Case {
    std::string cms;
    int code;
    std::string text;
  } cases[] = {
      {"127.0.0.1:notaport", ZEPFrameworkException::INVALID_CMS_PORT, "Invalid cms port number"},
      {"127.0.0.1:70000", ZEPFrameworkException::INVALID_CMS_PORT, "Invalid cms port number"},
      {padded.name(), ZEPFrameworkException::NOT_FOUND, "The IOR string retrieved is too long"},
      {"127.0.0.1:" + std::to_string(refused), ZEPFrameworkException::NOT_FOUND, "Failed to get IOR"},
  };
  // Both port cases end in the same code: one is not a number, and 70000 is above 65535, the
  // highest TCP port.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cms);
    const Outcome outcome = Find(c.cms);
    // Has to be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(outcome.code.has_value());
    EXPECT_EQ(*outcome.code, c.code);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_TRUE(outcome.iors.empty());
  }
}
