// The central-server directories against the stand-in CMS, reached through
// a tests' service manager that fetches its factory over the discovery
// exchange. The stand-in writes each query text it gets and each free.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <zepframework/rawcmsdirectory.h>
#include <zepframework/serverservicedirectory.h>
#include <zepframework/serverspec.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "support/orbfixture.h"
#include "support/standincms.h"
#include "support/standinservicemgr.h"
#include "support/widetext.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::Narrow;
using ZepTest::StandInCms;
using ZepTest::Wide;

namespace {

// The tests count on this table's shape. The pjs servers stand out of name order, so sorted
// results show that the query ordered them. Groups 7 and 8 name each other as subgroups, so a walk
// that did not remember visited groups would never end, and group 9 has a member that matches no
// server. The quote in O'Hara exercises escaping. Adding a pjs server or a service changes the
// expected rows further down.
const std::string kServers = R"(
  "servers": [
    {"id": 101, "name": "srv2", "server": "srv2", "kind": "pjs"},
    {"id": 102, "name": "srv1", "server": "srv1", "kind": "pjs"},
    {"id": 103, "name": "srv3", "server": "srv3", "kind": "pjs"},
    {"id": 104, "name": "O'Hara", "server": "oh", "kind": "pjs"},
    {"id": 105, "name": "job1", "server": "job1", "kind": "jobserver"}
  ],
  "groups": [
    {"id": 7, "name": "west", "members": ["srv1"], "subgroups": [8]},
    {"id": 8, "name": "east", "members": ["srv2"], "subgroups": [7, 9]},
    {"id": 9, "name": "north", "members": ["nosuchserver"]}
  ],
  "services": [{"id": 501, "name": "InfoStore", "cuid": "Ic"}, {"id": 502, "name": "Pinger", "cuid": "Pc"}])";

// Puts the outer braces and the cluster name around kServers, which is just the inside of a JSON
// object. The name goes in unescaped, so it must not contain quotes or backslashes. An empty name
// gives a table whose cluster is "".
std::string Table(const std::string& cluster) { return "{\"cluster\": \"" + cluster + "\"," + kServers + "}"; }

// "<SI_NAME> <SI_ID> <SI_CLUSTER_NAME> <SI_GROUP_ID>", "-" for an absent one.
std::string Describe(const CPropWireObject& row) {
  // A row without SI_NAME leaves name empty and so prints nothing in its place. The other three
  // print "-" when GetProperty reports them absent, which keeps a missing group apart from group
  // 0.
  SWCharString name, cluster;
  int32_t id = 0, group = -1, flags = 0;
  const bool hasId = row.GetProperty(2, id, flags);
  const bool hasCluster = row.GetProperty(240, cluster, flags);
  const bool hasGroup = row.GetProperty(670, group, flags);
  row.GetProperty(3, name, flags);
  return Narrow(name) + " " + (hasId ? std::to_string(id) : "-") + " " + (hasCluster ? Narrow(cluster) : "-") + " " +
         (hasGroup ? std::to_string(group) : "-");
}

// What one find left behind, in plain strings that compare directly with expected lists. The rows
// are those in the caller's vector afterwards, including any that were there before the call.
struct Outcome {
  std::vector<std::string> rows;
  std::optional<int> code;  // set when find threw
  std::string text;         // the exception's text
  std::vector<std::string> params;
  std::vector<std::string> lines;  // the stand-in's lines up to its free
};

// Addresses the query to the running CMS by its own name and leaves the cluster empty. Group and
// group mode are left for the test to set.
ServerSpec::Ptr Spec(const StandInCms& cms, const std::u16string& name, const std::u16string& kind) {
  return ServerSpec::Ptr(new ServerSpec(SWCharString(name), SWCharString(kind), Wide(cms.name()), SWCharString(u"")));
}

// Runs one find and records its result whether it returns or throws.
Outcome Find(IDirectory& directory, StandInCms& cms, const ServerSpec::Ptr& spec, const std::u16string& list,
             int like, IDirectory::Rows& rows) {
  Outcome outcome;
  try {
    directory.find(spec, u"user", SWCharString(list), like, rows);
  } catch (const ZEPFrameworkException& e) {
    // Only the framework's exception is turned into an outcome. Anything else passes through and
    // fails the test, so an unset code means that find returned normally.
    outcome.code = e.errCode();
    outcome.text = Narrow(e.details());
    for (const SWCharString& param : e.getSubstParam()) outcome.params.push_back(Narrow(param));
  }
  // Read after the catch, so that a failed find also shows what it did to the caller's rows.
  for (const CPropWireObject::Ptr& row : rows) outcome.rows.push_back(Describe(*row));
  // Taken after each find, failed ones too. Lines left unread would otherwise turn up in the
  // outcome of the next find on the same CMS.
  outcome.lines = cms.LinesThrough("free");
  return outcome;
}

// Starts from an empty vector, so the outcome's rows are this find's alone. Use the overload above
// when rows must survive or add up across calls.
Outcome Find(IDirectory& directory, StandInCms& cms, const ServerSpec::Ptr& spec, const std::u16string& list = u"SI_SERVER_NAME",
             int like = 0) {
  IDirectory::Rows rows;
  return Find(directory, cms, spec, list, like, rows);
}

// Rows a caller holds before a find: one bag, SI_NAME "before".
IDirectory::Rows CallersRows() {
  // Just the name is set, so Describe gives "before - - -" as long as nobody touches the bag.
  CPropWireObject::Ptr before(new CPropWireObject());
  before->SetProperty(3, SWCharString(u"before"));
  return IDirectory::Rows{before};
}

// Members are built in the order declared and destroyed in reverse. manager_ has to exist before
// installed_ takes it, and the directory goes away while the CMS and the installed manager are
// still there. Derived fixtures change just the table and the options.
class RawCMSDirectoryTest : public ::testing::Test {
 protected:
  explicit RawCMSDirectoryTest(const std::string& table = Table("zepcluster"), std::vector<std::string> options = {})
      : cms_(table, std::move(options)) {}
  // Checked here and not in the constructor because ASSERT macros return from the function, which
  // a constructor does not permit. A fatal failure in SetUp also keeps the test body from running.
  void SetUp() override { ASSERT_EQ("", cms_.error()); }

  CSmartRefCountPtr<ZepTest::StandInServiceMgr> manager_ = MakeRefCounted<ZepTest::StandInServiceMgr>(ZepTest::TestOrb());
  ZepTest::ScopedServiceMgr installed_{manager_};
  StandInCms cms_;
  CSmartRefCountPtr<RawCMSDirectory> directory_ = MakeRefCounted<RawCMSDirectory>();
};

}  // namespace

TEST_F(RawCMSDirectoryTest, SendsTheQueryTextPieceByPieceAndFreesTheStoreOnce) {
  // The parenthesis stays open on purpose: kind and name conditions are appended inside it, and
  // order closes it.
  const std::string servers = "SELECT SI_SERVER_NAME FROM KX_SYSTEMOBJS WHERE (SI_PARENTID=16";
  // Used for kind aps and for an empty kind. Kind conditions narrow just the second parenthesis,
  // so the SI_ID=4 row is asked for whatever the kind, and SI_CLUSTER_NAME is added to the
  // caller's property list.
  const std::string central = "SELECT SI_SERVER_NAME, SI_CLUSTER_NAME FROM KX_SYSTEMOBJS WHERE (SI_ID=4) OR (SI_PARENTID=16";
  const std::string order = ") ORDER BY SI_NAME ASC";
  // The group walk sends one query per group. From 7 it goes to 8, then 9; group 8 names 7 again,
  // yet 7 is not asked a second time.
  const std::string groups = "SELECT SI_GROUP_MEMBERS, SI_SUBGROUPS FROM KX_SYSTEMOBJECTS WHERE SI_OBTYPE = 17 AND SI_ID in (";
  struct Case {
    std::u16string name, kind;
    int like;
    int32_t groupMode;
    std::vector<std::string> queries;
  } cases[] = {
      {u"srv1", u"pjs", 0, 0, {servers + " AND SI_SERVER_KIND = 'pjs' AND SI_NAME = 'srv1'" + order}},
      {u"srv%", u"pjs", 1, 0, {servers + " AND SI_SERVER_KIND = 'pjs' AND SI_NAME like 'srv%'" + order}},
      {u"O'Hara", u"pjs", 0, 0, {servers + " AND SI_SERVER_KIND = 'pjs' AND SI_NAME = 'O''Hara'" + order}},
      {u"", u"jobserver", 0, 0, {servers + " AND SI_SERVER_KIND = 'jobserver'" + order}},
      {u"", u"aps", 0, 0, {central + " AND SI_SERVER_KIND = 'aps'" + order}},
      {u"", u"", 0, 0, {central + order}},
      {u"", u"pjs", 0, ServerSpec::GROUP_PREFERRED, {groups + "7)", groups + "8)", groups + "9)",
                                                     servers + " AND SI_SERVER_KIND = 'pjs'" + order}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(SWCharString(c.name)) + "/" + Narrow(SWCharString(c.kind)));
    ServerSpec::Ptr spec = Spec(cms_, c.name, c.kind);
    // Every case carries group 7, but the cases with mode 0 expect no group query: the mode
    // decides whether the group counts.
    spec->setGroup(7);
    spec->setGroupMode(c.groupMode);
    std::vector<std::string> lines;
    for (const std::string& query : c.queries) lines.push_back("query " + query);
    lines.push_back("free");
    // Compares the complete list, so the last case must show its four queries followed by one
    // free, not a free after each query.
    EXPECT_EQ(Find(*directory_, cms_, spec, u"SI_SERVER_NAME", c.like).lines, lines);
  }
}

TEST_F(RawCMSDirectoryTest, RowsCarryNameIdAndGroupMarksAndTheClusterRowBecomesTheirClusterName) {
  ServerSpec::Ptr spec = Spec(cms_, u"", u"pjs");
  spec->setGroup(7);
  spec->setGroupMode(ServerSpec::GROUP_PREFERRED);
  const Outcome pjs = Find(*directory_, cms_, spec);
  EXPECT_FALSE(pjs.code);
  // srv1 is a direct member of 7 and srv2 comes in through subgroup 8, yet both are marked 7, the
  // group asked for. GROUP_PREFERRED keeps the servers outside the group and marks them 0. job1 is
  // missing because its kind differs.
  EXPECT_EQ(pjs.rows, (std::vector<std::string>{"O'Hara 104 - 0", "srv1 102 - 7", "srv2 101 - 7", "srv3 103 - 0"}));

  const Outcome aps = Find(*directory_, cms_, Spec(cms_, u"", u"aps"));
  EXPECT_FALSE(aps.code);
  // The cluster row is not returned as a row of its own; its name appears, with "@" in front, on
  // the central server's row. Without a group in the spec the mark is 0, not absent.
  EXPECT_EQ(aps.rows, (std::vector<std::string>{cms_.name() + " 10 @zepcluster 0"}));
}

TEST_F(RawCMSDirectoryTest, FailuresBecomeFrameworkExceptionsAndTheStoreIsStillFreed) {
  struct Case {
    std::u16string name, kind, list;
    int32_t group;
    int code;
    std::string text;  // a part of the exception's text
    // What the substitution parameters hold depends on the failure: the server name when nothing
    // is found, the CMS name for a rejected query, the group number for an unknown group.
    std::vector<std::string> params;
  } cases[] = {
      {u"nosuch", u"pjs", u"SI_SERVER_NAME", 0, ZEPFrameworkException::NOT_FOUND, "SI_NAME = 'nosuch'", {"nosuch"}},
      {u"nosuch", u"aps", u"SI_SERVER_NAME", 0, ZEPFrameworkException::NOT_FOUND, "(SI_ID=4)", {"nosuch"}},
      {u"", u"pjs", u"SI_NO_SUCH_PROPERTY", 0, ZEPFrameworkException::SERVER_ERROR, "SI_NO_SUCH_PROPERTY",
       {cms_.name()}},
      {u"", u"pjs", u"SI_SERVER_NAME", 99, ZEPFrameworkException::NO_SERVER_GROUP, "SI_ID in (99)", {"99"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(SWCharString(c.list)) + " " + std::to_string(c.group));
    ServerSpec::Ptr spec = Spec(cms_, c.name, c.kind);
    spec->setGroup(c.group);
    // Group 0 stands for no group in these cases. Group 99 is not in the table, so the walk fails
    // at its first query, and the exception text quotes that group query.
    spec->setGroupMode(c.group ? ServerSpec::GROUP_FORCED : ServerSpec::GROUP_UNSPECIFIED);
    IDirectory::Rows rows;
    const Outcome outcome = Find(*directory_, cms_, spec, c.list, 0, rows);
    // Fatal, because the next line dereferences the optional; the check for empty lines below
    // protects back() in the same way.
    ASSERT_TRUE(outcome.code.has_value());
    EXPECT_EQ(*outcome.code, c.code);
    EXPECT_NE(outcome.text.find(c.text), std::string::npos) << outcome.text;
    EXPECT_EQ(outcome.params, c.params);
    ASSERT_FALSE(outcome.lines.empty());
    EXPECT_EQ(outcome.lines.back(), "free");
    EXPECT_EQ(std::count(outcome.lines.begin(), outcome.lines.end(), "free"), 1);
  }
}

class RawCMSDirectoryWithoutClusterTest : public RawCMSDirectoryTest {
 protected:
  // Same servers as the base fixture, with an empty cluster name. The aps query that gives one row
  // there must give NOT_FOUND here, and the store is still freed.
  RawCMSDirectoryWithoutClusterTest() : RawCMSDirectoryTest(Table("")) {}
};

TEST_F(RawCMSDirectoryWithoutClusterTest, ACentralServerQueryWithoutAClusterNameFindsNothing) {
  const Outcome outcome = Find(*directory_, cms_, Spec(cms_, u"", u"aps"));
  ASSERT_TRUE(outcome.code.has_value());
  EXPECT_EQ(*outcome.code, ZEPFrameworkException::NOT_FOUND);
  EXPECT_EQ(outcome.lines.back(), "free");
}

class RawCMSDirectoryPagedTest : public RawCMSDirectoryTest {
 protected:
  // Two rows a page against four pjs servers: half of the answer comes with the first page and the
  // rest has to be fetched.
  RawCMSDirectoryPagedTest() : RawCMSDirectoryTest(Table("zepcluster"), {"--page-size", "2"}) {}
};

TEST_F(RawCMSDirectoryPagedTest, ReadsTheRowsBehindTheFirstPageThroughTheIterator) {
  const Outcome outcome = Find(*directory_, cms_, Spec(cms_, u"", u"pjs"));
  EXPECT_FALSE(outcome.code);
  EXPECT_EQ(outcome.rows.size(), 4u);
  // The query, the iterator's free, then the store's free. The iterator has to be released before
  // the store.
  ASSERT_EQ(outcome.lines.size(), 3u);
  EXPECT_EQ(outcome.lines[1], "free iterator");
}

class RawCMSDirectoryEndlessTest : public RawCMSDirectoryTest {
 protected:
  // With 5,000 short rows a page, the number of rows reaches its limit long before their size
  // matters.
  RawCMSDirectoryEndlessTest()
      : RawCMSDirectoryTest(Table("zepcluster"), {"--page-size", "5000", "--endless-iterator"}) {}
};

TEST_F(RawCMSDirectoryEndlessTest, AnIteratorThatNeverEndsStopsAtTheRowCap) {
  IDirectory::Rows rows = CallersRows();
  const Outcome outcome = Find(*directory_, cms_, Spec(cms_, u"", u"pjs"), u"SI_SERVER_NAME", 0, rows);
  // Pages had been read before the cap struck, so rows may reach the caller's vector only once the
  // whole answer is in.
  EXPECT_EQ(outcome.rows, std::vector<std::string>{"before - - -"});  // left as they were
  ASSERT_TRUE(outcome.code.has_value());
  EXPECT_EQ(*outcome.code, ZEPFrameworkException::QUERY_TOO_LARGE);
  ASSERT_EQ(outcome.lines.size(), 3u);
  EXPECT_EQ(outcome.lines[1], "free iterator");
  EXPECT_EQ(outcome.lines[2], "free");
}

// Rows with 16,000-character names, 20 a page, without end.
class RawCMSDirectoryEndlessLongNamesTest : public RawCMSDirectoryTest {
 protected:
  // Each page adds 20 x 16,000 = 320,000 name characters but just 20 rows, so size is what runs
  // out first. Both caps throw the same code; the shape of the data decides which one a test
  // meets.
  RawCMSDirectoryEndlessLongNamesTest()
      : RawCMSDirectoryTest("{\"cluster\": \"zepcluster\", \"servers\": [{\"id\": 101, \"name\": \"" +
                                std::string(16000, 'n') + "\", \"server\": \"srv\", \"kind\": \"pjs\"}]}",
                            {"--page-size", "20", "--endless-iterator"}) {}
};

TEST_F(RawCMSDirectoryEndlessLongNamesTest, AnIteratorThatNeverEndsStopsAtTheByteCap) {
  IDirectory::Rows rows = CallersRows();
  const Outcome outcome = Find(*directory_, cms_, Spec(cms_, u"", u"pjs"), u"SI_SERVER_NAME", 0, rows);
  EXPECT_EQ(outcome.rows, std::vector<std::string>{"before - - -"});  // left as they were
  ASSERT_TRUE(outcome.code.has_value());
  EXPECT_EQ(*outcome.code, ZEPFrameworkException::QUERY_TOO_LARGE);
  EXPECT_EQ(outcome.params, (std::vector<std::string>{"100000", "10000", "33554432"}));
  ASSERT_EQ(outcome.lines.size(), 3u);
  EXPECT_EQ(outcome.lines[1], "free iterator");
  EXPECT_EQ(outcome.lines[2], "free");
}

class RawCMSDirectorySystemExceptionTest : public RawCMSDirectoryTest {
 protected:
  RawCMSDirectorySystemExceptionTest() : RawCMSDirectoryTest(Table("zepcluster"), {"--system-exception"}) {}
};

TEST_F(RawCMSDirectorySystemExceptionTest, ASystemExceptionOfTheStoreGivesCodeTen) {
  // Both query forms are tried, since aps takes the one with the cluster row.
  for (const std::u16string kind : {u"pjs", u"aps"}) {
    const Outcome outcome = Find(*directory_, cms_, Spec(cms_, u"", kind));
    ASSERT_TRUE(outcome.code.has_value());
    EXPECT_EQ(*outcome.code, ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION);
    EXPECT_EQ(outcome.params, std::vector<std::string>{cms_.name()});
    EXPECT_EQ(outcome.lines.back(), "free");
  }
  CSmartRefCountPtr<ServerServiceDirectory> services = MakeRefCounted<ServerServiceDirectory>();
  const Outcome outcome = Find(*services, cms_, Spec(cms_, u"", u"pjs"));
  ASSERT_TRUE(outcome.code.has_value());
  EXPECT_EQ(*outcome.code, ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION);
  // This directory reports the kind from the spec, where RawCMSDirectory reports the CMS name for
  // the same failure.
  EXPECT_EQ(outcome.params, std::vector<std::string>{"pjs"});
}

TEST_F(RawCMSDirectoryTest, ServerServiceDirectoryAppendsTheServiceObjects) {
  CSmartRefCountPtr<ServerServiceDirectory> services = MakeRefCounted<ServerServiceDirectory>();
  IDirectory::Rows rows;
  for (int round = 0; round < 2; ++round) {
    // The name "ignored" and like = 1 leave no trace in the expected query. The property list is
    // sent exactly as given.
    const Outcome outcome = Find(*services, cms_, Spec(cms_, u"ignored", u"pjs"), u"SI_NAME, SI_CUID", 1, rows);
    EXPECT_FALSE(outcome.code);
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{
                                 "query SELECT SI_NAME, SI_CUID FROM KX_SYSTEMOBJS WHERE SI_PARENTID = 52 ORDER BY "
                                 "SI_NAME ASC",
                                 "free"}));
  }
  std::vector<std::string> names;
  for (const CPropWireObject::Ptr& row : rows) names.push_back(Describe(*row));
  // Both rounds share one vector, so two services become four rows: find appends and neither
  // clears nor drops duplicates. These rows carry no cluster name and no group mark.
  EXPECT_EQ(names, (std::vector<std::string>{"InfoStore 501 - -", "Pinger 502 - -", "InfoStore 501 - -",
                                             "Pinger 502 - -"}));
}

// A plain TEST, so no CMS runs. find must return without throwing, as nothing here catches, and
// the one sign of trouble is the call counted by the manager.
TEST(RawCMSDirectory, WithoutAnInfoStoreFindsNothingAndReports) {
  auto manager = MakeRefCounted<ZepTest::TestServiceMgr>(ZepTest::TestOrb());
  ZepTest::ScopedServiceMgr installed(manager);
  IDirectory::Rows rows;
  ServerSpec::Ptr spec(new ServerSpec(u"", u"pjs", u"127.0.0.1:1", u""));
  MakeRefCounted<RawCMSDirectory>()->find(spec, u"user", u"SI_NAME", 0, rows);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(manager->unmanagedServiceCalls(), 1);
}
