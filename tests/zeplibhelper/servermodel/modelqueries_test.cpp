// Questions about a factory's model: maps, parent objects and records,
// objects by SI_CUID, edges, placeholders and the configuration edges.

#include <gtest/gtest.h>

#include "../../../libs/cpp/zeplibhelper/servermodel/modelqueries.h"
#include "recordinghost.h"

namespace {

using namespace modeltest;
namespace sm = Zeplibhelper400::detail::servermodel;

// Keeps order and repeats, since the lookup test depends on both.
std::vector<std::string> Cuids(const sm::ObjectList& objects) {
  std::vector<std::string> cuids;
  for (const ConstBagPtr& object : objects) {
    SWCharString cuid;
    object->GetPropString(ids::kCuid, cuid);
    cuids.push_back(ZepTest::Narrow(cuid));
  }
  return cuids;
}

TEST(ServerModelQueries, BeforeTheFirstMessage) {
  sm::PrivateData data({}, {});
  Dunlib400::SLogCapture capture;
  // Filled beforehand, like the CUID and the placeholder map further down, to show that a query
  // which fails leaves the caller's contents as they were.
  sm::IdToNameMap idToName{{1, u"kept"}};
  sm::NameToIdMap nameToId;
  EXPECT_FALSE(sm::GetParentEnterpriseNodeNameAndIdMaps(data, idToName, nameToId));
  EXPECT_FALSE(sm::GetParentServiceNameAndIdMaps(data, idToName, nameToId));
  EXPECT_FALSE(sm::GetParentContainerNameAndIdMaps(data, idToName, nameToId));
  EXPECT_EQ(idToName.size(), 1u);
  sm::ObjectList objects;
  EXPECT_FALSE(sm::GetParentServiceObjects(data, objects));
  EXPECT_FALSE(sm::GetParentEnterpriseNodeObject(data, objects));
  EXPECT_FALSE(sm::GetParentContainerObject(data, objects));
  // The exception among these queries: with no model it still returns true, and an empty list is
  // the answer.
  EXPECT_TRUE(sm::LookupSmartServerObjectsByCUID(data, {u"cuid-a"}, objects));
  EXPECT_TRUE(objects.empty());
  EXPECT_FALSE(sm::GetServiceEdge(data, 101));
  EXPECT_FALSE(sm::GetContainerEdge(data, SWCharString(u"container")));
  SWCharString cuid(u"unchanged");
  EXPECT_FALSE(sm::LookupParentServiceCUIDByName(data, u"alpha", cuid));
  EXPECT_FALSE(sm::LookupParentServiceContainerCUIDByName(data, u"container", cuid));
  EXPECT_EQ(cuid, u"unchanged");
  sm::PlaceholderMap placeholders{{u"%X%", u"x"}};
  EXPECT_FALSE(sm::GetPlaceholderMap(data, placeholders));
  EXPECT_FALSE(sm::GetInvertedPlaceholderMap(data, placeholders));
  EXPECT_EQ(placeholders.size(), 1u);
  ConstBagPtr services, container;
  EXPECT_FALSE(sm::GetConfigInfo(data, services, container));
  EXPECT_FALSE(services || container);
  EXPECT_FALSE(capture.Assertions().empty());
}

TEST(ServerModelQueries, MapsObjectsAndCuids) {
  sm::PrivateData data({}, {});
  BagPtr message = Message(kAllParts, FullServer(1, false));
  // Two services share a name and two a CUID; the container and the install share one.
  configtest::Put(*message, {ids::kServices, MakeList({Service(101, u"alpha", u"cuid-a"), Service(102, u"twin", u"cuid-a"),
                                                        Service(103, u"twin", u"cuid-c"), MakeBag({{ids::kName, u"no id"}})})});
  // The fourth service has a name only. It gets into neither map but still counts as a service
  // object, which the record conversion below relies on.
  Load(data, message);

  // The queries add to the caller's maps and do not clear them, so one pair of maps can gather
  // services, container and node in turn.
  sm::IdToNameMap idToName{{1, u"caller's"}};
  sm::NameToIdMap nameToId{{u"caller's", 1}};
  EXPECT_TRUE(sm::GetParentServiceNameAndIdMaps(data, idToName, nameToId));
  EXPECT_EQ(idToName, (sm::IdToNameMap{{1, u"caller's"}, {101, u"alpha"}, {102, u"twin"}, {103, u"twin"}}));
  // Ids are unique but names need not be: "twin" is first mapped to 102 and then overwritten with
  // 103.
  EXPECT_EQ(nameToId, (sm::NameToIdMap{{u"caller's", 1}, {u"alpha", 101}, {u"twin", 103}}));
  EXPECT_TRUE(sm::GetParentContainerNameAndIdMaps(data, idToName, nameToId));
  EXPECT_TRUE(sm::GetParentEnterpriseNodeNameAndIdMaps(data, idToName, nameToId));
  EXPECT_EQ(idToName.at(201), u"container");
  EXPECT_EQ(nameToId.at(u"node"), 9000);

  SWCharString cuid;
  // Unlike the name map, this lookup stops at the first match: "twin" gives cuid-a of service 102,
  // not cuid-c of 103.
  EXPECT_TRUE(sm::LookupParentServiceCUIDByName(data, u"twin", cuid));
  EXPECT_EQ(cuid, u"cuid-a");  // the first service of that name
  EXPECT_TRUE(sm::LookupParentServiceContainerCUIDByName(data, u"container", cuid));
  EXPECT_EQ(cuid, u"cuid-shared");

  sm::ObjectList found{MakeBag({{ids::kCuid, u"caller's"}})};
  // Results are appended in the order of the CUIDs asked for. The two services with cuid-a both
  // come back, the shared CUID gives one object, and an unknown CUID adds nothing, so five CUIDs
  // add five objects after the caller's own.
  EXPECT_TRUE(sm::LookupSmartServerObjectsByCUID(data, {u"cuid-shared", u"cuid-a", u"cuid-server", u"cuid-node", u"none"}, found));
  EXPECT_EQ(Cuids(found), (std::vector<std::string>{"caller's", "cuid-shared", "cuid-a", "cuid-a", "cuid-server", "cuid-node"}));
  SWCharString name;
  found[1]->GetPropString(ids::kName, name);
  EXPECT_EQ(name, u"container");  // the container, not the install

  sm::ObjectList objects;
  EXPECT_TRUE(sm::GetParentServiceObjects(data, objects));
  EXPECT_TRUE(sm::GetParentContainerObject(data, objects));
  // Four services, then the container appended after them; the indexes used below depend on this
  // order.
  EXPECT_EQ(objects.size(), 5u);

  ZEP_ZEPi_InfoWireObjects3_var records3;
  // The conversion stops at the first object that fails and keeps what it has: three records, and
  // the container behind the bad service is not reached.
  EXPECT_FALSE(sm::ToRecords(objects, records3));  // the fourth service has no SI_OBTYPE
  ASSERT_EQ(records3->length(), 3u);
  EXPECT_EQ(records3[1].uid, 102u);
  EXPECT_EQ(records3[1].parentId, 7000u);
  EXPECT_EQ(records3[1].objType, 17);
  EXPECT_EQ(Describe(BagPtr(new CWireObject(Dunlib400::SAsciiString(records3[1].propBag.in())))),
            Describe(*Service(102, u"twin", u"cuid-a")));

  // With the incomplete service gone, the container moves up to index 3 and all four objects
  // convert. This is the other record type, whose property bag is read back as URL version 3.
  objects.erase(objects.begin() + 3);
  ZEP_ZEPi_InfoWireObjects_var records;
  EXPECT_TRUE(sm::ToRecords(objects, records));
  ASSERT_EQ(records->length(), 4u);
  EXPECT_EQ(records[3].uid, 201u);
  EXPECT_EQ(Describe(BagPtr(new CWireObject(records[0].propBag, Zeplibhelper400::TypeHolder::URL_VERSION_3))),
            Describe(*Service(101, u"alpha", u"cuid-a")));
}

// The id and the type are written before the missing parent id is noticed, so after a false return
// the record is partly overwritten: uid goes from 1 to 44. Callers must not use such a record.
TEST(ServerModelQueries, RecordsStopAtTheFirstMissingField) {
  ZEP_ZEPi_info_wire_ob3 record;
  record.uid = 1;
  Dunlib400::SLogCapture capture;
  BagPtr noParent = MakeBag({{ids::kName, u"n"}, {ids::kObType, 3}, {ids::kId, 44}});
  EXPECT_FALSE(sm::ConvertFromWireObject(record, noParent.get()));
  EXPECT_EQ(record.uid, 44u);
  EXPECT_EQ(record.objType, 3);
  EXPECT_EQ(Reports(capture), (std::vector<std::string>{"ConvertFromWireObject - src is missing SI_PARENTID property"}));
  EXPECT_FALSE(sm::ConvertFromWireObject(record, nullptr));
}

TEST(ServerModelQueries, EdgesAreCopies) {
  sm::PrivateData data({}, {});
  BagPtr message = Message(kAllParts, FullServer(1, false));
  configtest::Put(*message, {ids::kServices, MakeList({Service(101, u"twin", u"a"), Service(102, u"twin", u"b")})});
  Load(data, message);
  ConstBagPtr edge = sm::GetContainerEdge(data, 201);
  ASSERT_TRUE(edge);
  // Writes through the returned edge on purpose. Asking again must still give version 1, or
  // callers could change the model by way of a query result.
  const_cast<CWireObject&>(*edge).SetPropLong(ids::kObjVersion, 99, 0);
  EXPECT_EQ(Long(sm::GetContainerEdge(data, SWCharString(u"container")), ids::kObjVersion), 1);
  EXPECT_FALSE(sm::GetContainerEdge(data, 202));
  EXPECT_EQ(Long(sm::GetServiceEdge(data, SWCharString(u"twin")), ids::kId), 102);  // the map keeps the later one
  EXPECT_FALSE(sm::GetServiceEdge(data, SWCharString(u"nobody")));

  ConstBagPtr services, container;
  // The bags have the model's contents but are not the model's own objects, which the comparison
  // of pointers below checks.
  EXPECT_TRUE(sm::GetConfigInfo(data, services, container));
  EXPECT_EQ(Long(services, ids::kTotal), 2);
  EXPECT_NE(services.get(), Nested(data.getServerObject(), ids::kHostedServices).get());
}

TEST(ServerModelQueries, Placeholders) {
  sm::PrivateData data({}, {});
  Load(data, Message(kAllParts, FullServer(1, false)));
  sm::PlaceholderMap map{{u"%CALLER%", u"c"}};
  EXPECT_TRUE(sm::GetPlaceholderMap(data, map));
  // The node and the install both define %ROOT%; the node's value wins. The other install entries
  // are added, and the caller's entry stays.
  EXPECT_EQ(map, (sm::PlaceholderMap{{u"%BIN%", u"/bin"}, {u"%CALLER%", u"c"}, {u"%LOG%", u"/log"}, {u"%ROOT%", u"/node"}}));
  sm::PlaceholderMap inverted;
  EXPECT_TRUE(sm::GetInvertedPlaceholderMap(data, inverted));
  // Inverts the merged map, so "/install", the value that lost, does not appear as a key.
  EXPECT_EQ(inverted, (sm::PlaceholderMap{{u"/bin", u"%BIN%"}, {u"/log", u"%LOG%"}, {u"/node", u"%ROOT%"}}));

  BagPtr list = Placeholders({{u"%A%", u"a"}});
  configtest::Put(*list, {Element(2), MakeBag({{ids::kName, u"%NOVALUE%"}})});
  configtest::Put(*list, {Element(3), MakeBag({{ids::kValue, u"orphan"}})});
  // Placeholders() counted one entry; the total is raised by hand, as elements 2 and 3 would
  // otherwise lie beyond it.
  list->SetPropLong(ids::kTotal, 3, 0);
  Dunlib400::SLogCapture capture;
  sm::PlaceholderMap extracted;
  // Only the complete pair counts. A name without a value is reported, while a value without a
  // name is passed over silently.
  EXPECT_EQ(sm::ExtractPlaceholders(*list, extracted), 1);
  EXPECT_EQ(Reports(capture), (std::vector<std::string>{"ExtractPlaceholders - Could not find a value for placeholder %NOVALUE%"}));
}

TEST(ServerModelQueries, RequiredProperties) {
  std::vector<int32_t> list{1};
  sm::GetRequiredServerProperties(list);
  sm::GetRequiredServiceProperties(list);
  sm::GetRequiredInstallProperties(list);
  sm::GetRequiredEnterpriseNodeProperties(list);
  sm::GetRequiredContainerProperties(list);
  // Each call appends to the list, so the order of the five calls shows in the result and the
  // leading 1 survives. Repeats are not removed: 2457 and 2518 each appear twice.
  EXPECT_EQ(list, (std::vector<int32_t>{1, 2458, 2510, 36, 238, 235, 2392, 2396, 2518, 2394, 2457, 2457, 2518}));
}

}  // namespace
