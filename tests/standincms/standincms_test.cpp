// The stand-in CMS as its users meet it: over IIOP through the library's
// stubs and over the discovery exchange, against a table written by the test.

#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <cosnaming/nsclientlibrary.h>
#include <cosnaming/nskey.h>
#include <dunlib/csisocket.h>
#include <dunlib/refcount.h>
#include <dunlib/sockshelpers.h>
#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <pingernames.h>
#include <zepinames.h>
#include <zeplibhelper/getior.h>
#include <zeplibhelper/parseior.h>
#include <zeplibhelper/propwireobject.h>
#include <zeplibhelper/wireob.h>

#include "support/omninames.h"
#include "support/orbfixture.h"
#include "support/scratchfolder.h"
#include "support/standincms.h"
#include "support/widetext.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::Narrow;
using ZepTest::StandInCms;
using ZepTest::Wide;

namespace {

// The entries are chosen to make the answers tell something: neither servers nor services are in
// name order, the kind is written both pjs and PJS, and one name holds an apostrophe. Server 103
// has neither alive nor disabled, which shows the defaults, alive and not disabled. Group 7 lists
// a subgroup 9 that has no entry of its own.
const std::string kTable = R"({
  "cluster": "zepcluster",
  "servers": [
    {"id": 101, "name": "srv2.pjs", "server": "srv2", "kind": "pjs", "ior": "IOR:02", "alive": false},
    {"id": 102, "name": "Srv1.pjs", "server": "srv1", "kind": "PJS", "ior": "IOR:01", "disabled": true},
    {"id": 103, "name": "O'Hara", "server": "oh", "kind": "pjs"},
    {"id": 104, "name": "job.server", "server": "job", "kind": "jobserver"}
  ],
  "groups": [
    {"id": 7, "name": "west", "members": ["srv1.pjs", "srv2.pjs"], "subgroups": [8, 9]},
    {"id": 8, "name": "east", "members": ["O'Hara"]}
  ],
  "services": [{"id": 502, "name": "Pinger", "cuid": "Pc"}, {"id": 501, "name": "InfoStore", "cuid": "Ic"}]
})";

// Goes the way a client does, from the IOR to the factory to the service, with an empty URI and so
// without a session. The caller owns the reference returned.
ZEP_ZEPi_InfoStoreEx3_ptr StoreOf(const StandInCms& cms) {
  CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(cms.factoryIor().c_str());
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  CORBA::Object_var service = factory->newService(L"InfoStore", L"");
  return ZEP_ZEPi_InfoStoreEx3::_narrow(service);
}

int32_t Id(const char16_t* name) { return CWireObject::LookupProperty(SWCharStringCI(SWCharString(name))); }

// Declared ahead because Value and Members call each other: a bag property is shown as a list, and
// each entry of the list is again shown as a value.
std::string Value(const CWireObject& bag, int32_t id);

// A list is a bag with its length in SI_TOTAL and its entries under the names "1", "2" and so on,
// counted from 1. Subgroups 8 and 9 are stored as SI_TOTAL 2, "1" = 8 and "2" = 9, and come out as
// "[8,9]". Without a total the count stays 0 and the text is "[]".
std::string Members(const CWireObject& bag, int32_t id) {
  CSmartRefCountPtr<const CWireObject> list = bag.GetPropBag(id);
  int32_t count = 0;
  list->GetPropLong(Id(u"SI_TOTAL"), count);
  std::string text = "[";
  for (int32_t n = 1; n <= count; ++n)
    text += (n > 1 ? "," : "") + Value(*list, CWireObject::LookupProperty(SWCharStringCI(Wide(std::to_string(n)))));
  return text + "]";
}

// Asks for the kind before reading, and tries text last, so that a test sees a wrong kind as well
// as a wrong value: the long 1, the bool true and the text '1' all look different. A property the
// row does not carry gives "none", which is how tests show that something was left out.
std::string Value(const CWireObject& bag, int32_t id) {
  int32_t number = 0;
  int flag = 0;
  SWCharString text;
  if (bag.isLongProp(id) && bag.GetPropLong(id, number)) return std::to_string(number);
  if (bag.isBoolProp(id) && bag.GetPropBoolean(id, flag)) return flag ? "true" : "false";
  if (bag.isBagProp(id)) return Members(bag, id);
  if (bag.GetPropString(id, text)) return "'" + Narrow(text) + "'";
  return "none";
}

// "<uid> <name>: <property>=<value> ..." for the named properties of a row; values
// show their kinds: 1 a long, true a bool, 'x' a text, [..] a member list.
std::string Describe(const ZEP_ZEPi_info_wire_ob3& row, const std::vector<const char16_t*>& properties) {
  // The row's properties travel as one text, which is parsed here in the version 3 form before
  // single properties can be read.
  CSmartRefCountPtr<CWireObject> bag(new CWireObject(TypeHolder::URL_VERSION_3));
  bag->Set(SAsciiString(row.propBag.in()));
  std::string text = std::to_string(row.uid) + " " + Narrow(SZEPString::FromWire(row.name.in())) + ":";
  for (const char16_t* name : properties)
    text += " " + Narrow(name) + "=" + Value(*bag, Id(name));
  return text;
}

// One query's result in a form that can be compared. The count is the number of matches, which may
// exceed the rows held here; the rest is then fetched through the iterator, which is nil when
// there is nothing more to fetch.
struct Answer {
  std::vector<std::string> rows;
  CORBA::Long count = 0;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
};

// Turns the rows into text before the wire objects are freed at the return. A refusal passes
// through as an exception. The query's log line is not read here, so a caller that checks the
// output must read it, or use Run.
Answer Query(ZEP_ZEPi_InfoStoreEx3_ptr store, const std::string& text,
             const std::vector<const char16_t*>& shown) {
  ZEP_ZEPi_InfoWireObjects3_var objects;
  Answer answer;
  answer.count = store->queryEx3(1200, 0, SZEPString(Wide(text)).wchar(), objects.out(), answer.iterator.out());
  for (CORBA::ULong i = 0; i < objects->length(); ++i) answer.rows.push_back(Describe(objects[i], shown));
  return answer;
}

class StandInCmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ("", cms_.error());
    store_ = StoreOf(cms_);
    ASSERT_FALSE(CORBA::is_nil(store_));
  }
  // The query's line, then the answer.
  Answer Run(const std::string& text, const std::vector<const char16_t*>& shown) {
    Answer answer = Query(store_, text, shown);
    EXPECT_EQ(cms_.NextLine(), "query " + text);
    return answer;
  }

  StandInCms cms_{kTable};
  ZEP_ZEPi_InfoStoreEx3_var store_;
};

}  // namespace

TEST_F(StandInCmsTest, ServerQueriesAnswerTheMatchingServersInNameOrderWithTheSelectedProperties) {
  // The CMS appears among the servers with a record of its own, under id 10 and its own name,
  // without being listed in the table.
  const std::string self = "10 " + cms_.name() + ":";
  // SI_SERVER_IOR is left out of the selection but asked for when the rows are shown. It must read
  // "none" even for 101 and 102, which have one in the table.
  const std::string head = "SELECT SI_SERVER_NAME, SI_SERVER_IS_ALIVE, SI_DISABLED FROM KX_SYSTEMOBJS WHERE ";
  // Matching ignores case: 'pjs' finds the PJS of 102, 'O''hara' finds O'Hara, with the doubled
  // quote standing for one, and 'SRV%.pjs' finds both Srv1.pjs and srv2.pjs. Rows come in name
  // order, so 103, 102, 101 is the reverse of the table. An unknown kind is an empty answer, not
  // an error.
  struct Case {
    std::string conditions;
    std::vector<std::string> rows;
  } cases[] = {
      {"(SI_PARENTID=16 AND SI_SERVER_KIND = 'pjs')",
       {"103 O'Hara: SI_SERVER_NAME='oh' SI_SERVER_IS_ALIVE=1 SI_DISABLED=false SI_SERVER_IOR=none",
        "102 Srv1.pjs: SI_SERVER_NAME='srv1' SI_SERVER_IS_ALIVE=1 SI_DISABLED=true SI_SERVER_IOR=none",
        "101 srv2.pjs: SI_SERVER_NAME='srv2' SI_SERVER_IS_ALIVE=0 SI_DISABLED=false SI_SERVER_IOR=none"}},
      {"(SI_PARENTID=16 AND SI_SERVER_KIND = 'pjs' AND SI_NAME = 'O''hara')",
       {"103 O'Hara: SI_SERVER_NAME='oh' SI_SERVER_IS_ALIVE=1 SI_DISABLED=false SI_SERVER_IOR=none"}},
      {"(SI_PARENTID=16 AND SI_NAME like 'SRV%.pjs')",
       {"102 Srv1.pjs: SI_SERVER_NAME='srv1' SI_SERVER_IS_ALIVE=1 SI_DISABLED=true SI_SERVER_IOR=none",
        "101 srv2.pjs: SI_SERVER_NAME='srv2' SI_SERVER_IS_ALIVE=0 SI_DISABLED=false SI_SERVER_IOR=none"}},
      {"(SI_PARENTID=16 AND SI_SERVER_KIND = 'aps')",
       {self + " SI_SERVER_NAME='" + cms_.name() + "' SI_SERVER_IS_ALIVE=1 SI_DISABLED=false SI_SERVER_IOR=none"}},
      {"(SI_PARENTID=16 AND SI_SERVER_KIND = 'nosuchkind')", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conditions);
    const std::string text = head + c.conditions + " ORDER BY SI_NAME ASC";
    const Answer answer = Run(text, {u"SI_SERVER_NAME", u"SI_SERVER_IS_ALIVE", u"SI_DISABLED", u"SI_SERVER_IOR"});
    EXPECT_EQ(answer.rows, c.rows);
    // All matches fit on one page at the default size, so the count equals the rows and there is
    // no iterator.
    EXPECT_EQ(answer.count, static_cast<CORBA::Long>(c.rows.size()));
    EXPECT_TRUE(CORBA::is_nil(answer.iterator));
  }
}

TEST_F(StandInCmsTest, TheClusterRowAndTheOwnRecordAnswerTheCentralServerQuery) {
  // One query joins two kinds of row, and each carries only the property it has: the CMS's record
  // the IOR of its factory, row 4 the cluster's name. The name order puts the CMS's record first
  // although its id is the higher one.
  const Answer answer = Run(
      "SELECT SI_SERVER_IOR, SI_CLUSTER_NAME FROM KX_SYSTEMOBJS WHERE (SI_ID=4) OR (SI_PARENTID=16 AND "
      "SI_SERVER_KIND = 'aps') ORDER BY SI_NAME ASC",
      {u"SI_CLUSTER_NAME", u"SI_SERVER_IOR"});
  ASSERT_EQ(answer.rows.size(), 2u);
  EXPECT_EQ(answer.rows[0], "10 " + cms_.name() + ": SI_CLUSTER_NAME=none SI_SERVER_IOR='" + cms_.factoryIor() + "'");
  EXPECT_EQ(answer.rows[1], "4 Cluster Information: SI_CLUSTER_NAME='zepcluster' SI_SERVER_IOR=none");
}

TEST_F(StandInCmsTest, GroupAndServiceQueriesAnswerMemberListsAndServiceRecords) {
  Answer groups = Run("SELECT SI_GROUP_MEMBERS, SI_SUBGROUPS FROM KX_SYSTEMOBJECTS WHERE SI_OBTYPE = 17 AND SI_ID in (8,7)",
                      {u"SI_GROUP_MEMBERS", u"SI_SUBGROUPS"});
  // Members are names and so appear in quotes, while subgroups are plain numbers. East has no
  // subgroups in the table and still answers with an empty list rather than with no property.
  // Subgroup 9 is listed even though no such group is defined.
  EXPECT_EQ(groups.rows, (std::vector<std::string>{
                             "8 east: SI_GROUP_MEMBERS=['O'Hara'] SI_SUBGROUPS=[]",
                             "7 west: SI_GROUP_MEMBERS=['srv1.pjs','srv2.pjs'] SI_SUBGROUPS=[8,9]"}));
  Answer services = Run("SELECT SI_NAME, SI_CUID FROM KX_SYSTEMOBJS WHERE SI_PARENTID = 52 ORDER BY SI_NAME ASC",
                        {u"SI_CUID"});
  // The table lists Pinger first, so this order shows that the services are sorted by name.
  EXPECT_EQ(services.rows, (std::vector<std::string>{"501 InfoStore: SI_CUID='Ic'", "502 Pinger: SI_CUID='Pc'"}));
}

TEST_F(StandInCmsTest, RefusesEveryOtherTextWithAZepAbuseNamingIt) {
  // Leaves the parenthesis open so that each text below can add a condition or close it.
  const std::string servers = "SELECT SI_NAME FROM KX_SYSTEMOBJS WHERE (SI_PARENTID=16";
  // Most of these are one step away from a text that is answered: no ASC, a quote left open, a
  // value without quotes, something after the end, an unknown property, a comma with no id after
  // it. The last one shows that keywords, unlike the values compared, must be in upper case.
  const std::string texts[] = {
      "SELECT SI_ID, SI_NAME FROM KX_INFOOBJECTS",
      servers + ") ORDER BY SI_NAME",
      servers + " AND SI_SERVER_KIND = 'pjs) ORDER BY SI_NAME ASC",
      servers + " AND SI_SERVER_KIND = pjs) ORDER BY SI_NAME ASC",
      servers + ") ORDER BY SI_NAME ASC; DROP TABLE KX_SYSTEMOBJS",
      "SELECT SI_NO_SUCH_PROPERTY FROM KX_SYSTEMOBJS WHERE SI_PARENTID = 52 ORDER BY SI_NAME ASC",
      "SELECT SI_GROUP_MEMBERS FROM KX_SYSTEMOBJECTS WHERE SI_OBTYPE = 17 AND SI_ID in (7,)",
      "select SI_NAME from KX_SYSTEMOBJS where SI_PARENTID = 52 order by SI_NAME asc",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    try {
      Query(store_, text, {});
      ADD_FAILURE() << "answered";
    } catch (const ZEP_zep_abuse& e) {
      // The details must hold the complete text, so that a client's log shows which query was
      // refused.
      EXPECT_NE(Narrow(SZEPString::FromWire(e.details.in())).find(text), std::string::npos);
    }
    // The query is logged even when it is refused, and the line has to be read here to keep the
    // next case in step.
    EXPECT_EQ(cms_.NextLine(), "query " + text);
  }
}

TEST(StandInCms, PagesThroughItsIteratorAndWritesEachFree) {
  // With five matches and pages of two, the query itself gives 2 rows, the first batch 2 more with
  // more still true, and the second batch the last 1 with more false.
  StandInCms cms(kTable, {"--page-size", "2"});
  ASSERT_EQ("", cms.error());
  ZEP_ZEPi_InfoStoreEx3_var store = StoreOf(cms);
  const std::string text = "SELECT SI_NAME FROM KX_SYSTEMOBJS WHERE (SI_PARENTID=16) ORDER BY SI_NAME ASC";
  Answer answer = Query(store, text, {});
  EXPECT_EQ(answer.count, 5);  // four servers and the CMS's own record
  EXPECT_EQ(answer.rows.size(), 2u);
  ASSERT_FALSE(CORBA::is_nil(answer.iterator));
  std::vector<std::pair<CORBA::ULong, bool>> batches;
  // The limit of five batches ends the loop even if the iterator never reports that it is done.
  for (CORBA::Boolean more = true; more && batches.size() < 5;) {
    ZEP_ZEPi_InfoWireObjects3_var objects;
    answer.iterator->getNextBatchEx3(1200, objects.out(), more);
    batches.emplace_back(objects->length(), more);
  }
  EXPECT_EQ(batches, (std::vector<std::pair<CORBA::ULong, bool>>{{2, true}, {1, false}}));
  answer.iterator->free();
  store->free();
  // The log holds the query and the two frees in the order they were called, and nothing for the
  // batches in between. Reading stops at the line "free", which "free iterator" does not match.
  EXPECT_EQ(cms.LinesThrough("free"), (std::vector<std::string>{"query " + text, "free iterator", "free"}));
}

TEST(StandInCms, ReadsItsTableAgainWhenItChanges) {
  StandInCms cms(R"({"cluster": "c1", "servers": [{"id": 1, "name": "a", "kind": "pjs"}]})");
  ASSERT_EQ("", cms.error());
  // The same store reference serves all the queries below, so a change of the table must reach
  // clients that are already connected.
  ZEP_ZEPi_InfoStoreEx3_var store = StoreOf(cms);
  const std::string text =
      "SELECT SI_SERVER_IS_ALIVE FROM KX_SYSTEMOBJS WHERE (SI_PARENTID=16 AND SI_SERVER_KIND = 'pjs') ORDER BY "
      "SI_NAME ASC";
  EXPECT_EQ(Query(store, text, {u"SI_SERVER_IS_ALIVE"}).rows, (std::vector<std::string>{"1 a: SI_SERVER_IS_ALIVE=1"}));
  cms.WriteTable(R"({"cluster": "c1", "servers": [{"id": 1, "name": "a", "kind": "pjs", "alive": false},
                                                  {"id": 2, "name": "b", "kind": "pjs"}]})");
  EXPECT_EQ(Query(store, text, {u"SI_SERVER_IS_ALIVE"}).rows,
            (std::vector<std::string>{"1 a: SI_SERVER_IS_ALIVE=0", "2 b: SI_SERVER_IS_ALIVE=1"}));
  // Text that cannot be parsed must not empty the answers: both servers from the table before it
  // are still there.
  cms.WriteTable("{ broken");
  EXPECT_EQ(Query(store, text, {}).rows.size(), 2u);  // the table read before stays
}

TEST(StandInCms, AnswersDiscoveryForTheCentralServerKindAndRecordsPings) {
  StandInCms cms(kTable);
  ASSERT_EQ("", cms.error());
  char ior[2048], name[64];
  // The lengths go in as the size of each buffer and come back as the length of the answer, so
  // they must be set again before every call.
  uint32_t iorLength = sizeof ior, nameLength = sizeof name;
  ASSERT_EQ(GetIOR("127.0.0.1", cms.port(), "aps", ior, &iorLength, name, &nameLength), GETIOR_OK);
  EXPECT_EQ(std::string(ior), cms.factoryIor());
  EXPECT_EQ(std::string(name), cms.name());

  CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(cms.factoryIor().c_str());
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  CORBA::Object_var service = factory->newService(L"Pinger", L"");
  PingerEx_var pinger = PingerEx::_narrow(service);
  SeqSessionIds ids;
  ids.length(2);
  ids[0] = L"s1";
  ids[1] = L"s2";
  pinger->PingEx(ids);
  EXPECT_EQ(cms.NextLine(), "ping s1,s2");
}

// Every IPv4 connection refused, the discovery exchange and the factory on ::1.
TEST(StandInCms, OnIPv6LoopbackListensThereOnly) {
  StandInCms cms(kTable, {"--host", "::1"});
  ASSERT_EQ("", cms.error());
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix. The brackets keep the colons of the address apart from the one before the port.
  EXPECT_EQ(cms.name().rfind("[::1]:", 0), 0u) << cms.name();
  char ior[2048], name[64];
  uint32_t iorLength = sizeof ior, nameLength = sizeof name;
  ASSERT_EQ(GetIOR("::1", cms.port(), "aps", ior, &iorLength, name, &nameLength), GETIOR_OK);
  EXPECT_EQ(std::string(ior), cms.factoryIor());
  EXPECT_EQ(std::string(name), cms.name());

  const CSISocket::Handle ipv4 = CSISocket::socket(CSISocket::FAMILY_IPV4);
  ASSERT_NE(ipv4, CSISocket::INVALID_HANDLE);
  // Uses the same port number as the exchange above, which has just answered on ::1, so the
  // failure is due to the address family. A result other than 0 means no connection.
  EXPECT_NE(CSISocket::connectEx(ipv4, u"127.0.0.1", cms.port(), CSISocket::FAMILY_IPV4), 0);
  CSISocket::close(ipv4);

  std::list<CSISocket::Address> addresses;
  ParseIOR(cms.factoryIor().c_str(), addresses);
  // Without this check an IOR that yields no address would pass the loop below unexamined.
  ASSERT_FALSE(addresses.empty());
  for (const CSISocket::Address& address : addresses) EXPECT_EQ(std::string(address.host.c_str()), "::1");
  CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(cms.factoryIor().c_str());
  // A real call shows that the factory can be reached at the address its IOR gives.
  EXPECT_TRUE(ImplServ_YORVFactory::_narrow(object)->isServerReady());
}

// killServer(0xFFFF) reaches the stand-in's stop through its server controller.
TEST(StandInCms, EndsWhenAClientAsksItsFactoryToStopTheServer) {
  StandInCms cms(kTable);
  ASSERT_EQ("", cms.error());
  CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(cms.factoryIor().c_str());
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  factory->killServer(0xFFFF);
  // Waiting for the end of the output comes before the next call on purpose: it makes sure the
  // process is going down when the factory is called again.
  EXPECT_EQ(cms.NextLine(), std::nullopt);  // its output ends as it exits
  EXPECT_THROW(factory->isServerReady(), CORBA::SystemException);
  // Asked to stop after it has ended by itself, the helper still reports the exit code, and 0
  // marks an orderly end.
  EXPECT_EQ(cms.Stop(), 0);
}

TEST(StandInCms, TestModesShapeItsListenerAndItsStore) {
  StandInCms cms(kTable, {"--long-factory-name", "3000", "--padded-ior", "6000", "--system-exception"});
  ASSERT_EQ("", cms.error());
  // The buffers are larger than the 6000 and 3000 asked for in the options. The lengths that come
  // back are one higher than those numbers, 6001 and 3001, as they count the ending zero.
  std::vector<char> ior(8192), name(4096);
  uint32_t iorLength = static_cast<uint32_t>(ior.size()), nameLength = static_cast<uint32_t>(name.size());
  ASSERT_EQ(GetIOR("127.0.0.1", cms.port(), "aps", ior.data(), &iorLength, name.data(), &nameLength), GETIOR_OK);
  EXPECT_EQ(iorLength, 6001u);
  EXPECT_EQ(nameLength, 3001u);
  ZEP_ZEPi_InfoStoreEx3_var store = StoreOf(cms);
  // This text is not one the store answers, yet the exception is the system exception and not the
  // zep_abuse that an unsupported query gets otherwise. The mode therefore takes effect ahead of
  // the check of the text.
  EXPECT_THROW(Query(store, "SELECT SI_NAME FROM KX_INFOOBJECTS", {}), CORBA::NO_RESOURCES);
}

// The CMS names bound of kind "aps" in the context {"cms", ""}.
std::set<std::string> CmsBindings(NSClientLibrary& library, NS_Handle handle) {
  // The % in the pattern matches every name, and the kind narrows the result to CMSs. A failed
  // search returns an empty set, just like a search that finds nothing. The names are copied
  // before Release gives the library's array back.
  ID_Kind_Struct context, pattern;
  nskey(context, u"cms", u"");
  nskey(pattern, u"%", u"aps");
  Naming_Context_Info* items = nullptr;
  uint32_t count = 0;
  std::set<std::string> bound;
  if (!library.FindNSItems(handle, context, pattern, &items, &count)) return bound;
  for (uint32_t i = 0; i < count; ++i) bound.insert(Narrow(items[i].key.id));
  library.Release(&items);
  return bound;
}

TEST(StandInCms, BindsItsFactoryAsTheClustersCmsInTheNameService) {
  // Declared before the name server that works in it, so the folder is removed only after the
  // server object is gone.
  ZepTest::ScratchFolder scratch("standincms_names");
  ZepTest::OmniNames names(scratch.path());
  ASSERT_EQ("", names.Start());
  NSClientLibrary library;
  char16_t cmsName[256] = {}, cluster[256] = {};
  {
    StandInCms cms(kTable, {"--name-server", names.address()});
    ASSERT_EQ("", cms.error());
    NS_Handle handle = nullptr;
    // These library calls return 0 for failure, hence the comparisons with 0 throughout.
    // _duplicate hands the library an ORB reference of its own, so the test's one stays valid.
    ASSERT_NE(0, library.InitNameService(CORBA::ORB::_duplicate(ZepTest::TestOrb()), &handle,
                                         SocksHelpers::MakeURI(u"", Wide(names.address())).c_str(), false));
    EXPECT_NE(0, library.GetCMSName(handle, cmsName, 256));
    EXPECT_NE(0, library.GetClusterName(handle, cluster, 256));
    EXPECT_EQ(Narrow(cmsName), cms.name());
    EXPECT_EQ(Narrow(cluster), "zepcluster");
    {
      // A second stand-in of the cluster runs beside it under its own CMS
      // name; the first keeps the cluster's name.
      StandInCms second(kTable, {"--name-server", names.address()});
      ASSERT_EQ("", second.error());
      EXPECT_EQ(CmsBindings(library, handle), (std::set<std::string>{cms.name(), second.name()}));
      EXPECT_EQ(second.Stop(), 0);
      EXPECT_EQ(CmsBindings(library, handle), (std::set<std::string>{cms.name()}));
      EXPECT_NE(0, library.GetClusterName(handle, cluster, 256));
    }
    EXPECT_EQ(cms.Stop(), 0);
    // The handle is still open here, so the failed lookup shows that the binding is gone, not that
    // the connection is. The name server is stopped only after the handle has been given back.
    EXPECT_EQ(0, library.GetCMSName(handle, cmsName, 256));  // unbound when it ended
    library.TermNameService(&handle);
  }
  names.Stop();
}
