// The configuration bag layout as the readers see it: kinds, stored forms of
// nested bags, numbered lists, and a count from a peer far beyond the
// elements a bag holds.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <zeplibhelper/sicarparam.h>
#include <zeplibhelper/siconfigactualreader.h>
#include <zeplibhelper/siconfigbuilder.h>
#include <zeplibhelper/siconfigreader.h>
#include <zeplibhelper/sicbparam.h>
#include <zeplibhelper/sicrparam.h>

#include "configbags.h"

namespace {

using namespace configtest;
using Dunlib400::MakeRefCounted;
using Dunlib400::SIArray;
using Dunlib400::SLogCapture;
using Zeplibhelper400::SICARParam;
using Zeplibhelper400::SICARParamSet;
using Zeplibhelper400::SIConfigActualReader;
using Zeplibhelper400::SIConfigBuilder;
using Zeplibhelper400::SIConfigReader;
using Zeplibhelper400::SICRParam;
using Zeplibhelper400::SICRParamSet;
using Zeplibhelper400::TypeHolder;
namespace SIConfigHelper = Zeplibhelper400::SIConfigHelper;

// The kind a parameter object answers; "inconsistent" when its tests and
// narrowings disagree.
template <class Param>
std::string KindOf(const Param& p) {
  // The five answers are added as 0 or 1, so a sum other than 1 means that no kind or several
  // kinds were claimed. Each narrowing must give a pointer exactly when its test says yes.
  const int kinds = p.isLong() + p.isDouble() + p.isString() + p.isParamSet() + p.isUnknownType();
  const bool narrowed = (p.getLong() != nullptr) == p.isLong() && (p.getDouble() != nullptr) == p.isDouble() &&
                        (p.getString() != nullptr) == p.isString() &&
                        (p.getParamSet() != nullptr) == p.isParamSet();
  if (kinds != 1 || !narrowed) return "inconsistent";
  if (p.isLong()) return "long";
  if (p.isDouble()) return "double";
  if (p.isString()) return "string";
  return p.isParamSet() ? "set" : "unknown";
}

std::vector<std::string> Narrow(const SIArray<SWCharString>& names) {
  std::vector<std::string> narrow;
  for (const SWCharString& name : names) narrow.push_back(ZepTest::Narrow(name));
  return narrow;
}

// One stored parameter and the answers expected for it. hasValue is about SI_VALUE alone, so a
// parameter that has just a default or a bad value expects false. The name is left out here and
// added by the test.
struct KindRow {
  const char* what;
  BagPtr param;
  const char* kind;
  bool hasValue;
};

// Ties the constants used by these tests to the ids that the property table gives for the names.
// The last two rows check both ends of the numbered elements: 16777215 is 0xFFFFFF, and larger
// numbers have no fixed id.
TEST(SIConfigLayout, PropertyIdsAreTheNameTables) {
  const struct {
    const char16_t* name;
    int32_t id;
  } rows[] = {{u"SI_DESCRIPTION", layout::kDescription},
              {u"SI_ID", layout::kId},
              {u"SI_NAME", layout::kName},
              {u"SI_TOTAL", layout::kTotal},
              {u"SI_MAX", layout::kMax},
              {u"SI_MIN", layout::kMin},
              {u"SI_PARENT_NAME", layout::kParentName},
              {u"SI_VALUE", layout::kValue},
              {u"SI_CONFIG", layout::kConfig},
              {u"SI_CONFIG_ACTUAL", layout::kConfigActual},
              {u"SI_OVERRIDDEN", layout::kOverridden},
              {u"SI_DISPLAY_NAME", layout::kDisplayName},
              {u"SI_ERROR_DESCRIPTION", layout::kErrorDescription},
              {u"SI_VALID_RANGES", layout::kValidRanges},
              {u"SI_VALID_VALUES", layout::kValidValues},
              {u"SI_BAD_VALUE", layout::kBadValue},
              {u"SI_REQUIRES_RESTART", layout::kRequiresRestart},
              {u"SI_GROUP", layout::kGroup},
              {u"SI_ORDER", layout::kOrder},
              {u"SI_ERROR_ID", layout::kErrorId},
              {u"SI_DEFAULT_VALUE", layout::kDefaultValue},
              {u"SI_HOSTED_SERVICES", layout::kHostedServices},
              {u"SI_CONFIGURED_CONTAINERS", layout::kConfiguredContainers},
              {u"SI_PLACEHOLDERS", layout::kPlaceholders},
              {u"SI_ADM_UPD_SI_SERVICE", layout::kUpdateServices},
              {u"SI_ADM_UPD_SI_SERVICECONTAINER", layout::kUpdateContainers},
              {u"SI_FINAL", layout::kFinal},
              {u"1", Element(1)},
              {u"16777215", Element(0xFFFFFF)}};
  for (const auto& row : rows)
    EXPECT_EQ(CWireObject::LookupProperty(Dunlib400::SWCharStringCI(row.name)), row.id) << ZepTest::Narrow(row.name);
}

// The default decides the kind only when there is no value at all. A boolean value is none of the
// known kinds, yet it is present, so the parameter stays unknown even beside a default of 8.
TEST(SIConfigLayout, DesiredKindFromValueElseDefault) {
  const BagPtr nested = MakeList({});
  const KindRow rows[] = {
      {"long value", MakeBag({{layout::kValue, 8}}), "long", true},
      {"double value", MakeBag({{layout::kValue, 2.5}}), "double", true},
      {"string value", MakeBag({{layout::kValue, u"x"}}), "string", true},
      {"bag value", MakeBag({{layout::kValue, nested}}), "set", true},
      {"boolean value", MakeBag({{layout::kValue, true}}), "unknown", true},
      {"long default only", MakeBag({{layout::kDefaultValue, 8}}), "long", false},
      {"string default only", MakeBag({{layout::kDefaultValue, u"x"}}), "string", false},
      {"neither", MakeBag({}), "unknown", false},
      {"string value, long default", MakeBag({{layout::kValue, u"x"}, {layout::kDefaultValue, 8}}), "string", true},
      {"boolean value, long default", MakeBag({{layout::kValue, false}, {layout::kDefaultValue, 8}}), "unknown",
       true},
  };
  // Covers all rows: an unknown kind is a normal answer and must not be reported as a fault.
  SLogCapture capture;
  for (const KindRow& row : rows) {
    SCOPED_TRACE(row.what);
    // The reader finds parameters by SI_NAME, so each row's bag needs one before it is put into a
    // list.
    Put(*row.param, {layout::kName, u"P"});
    auto set = MakeRefCounted<SICRParamSet>(MakeList({row.param}), u"S", SIConfigHelper::SERVICE_EDGE);
    CSmartRefCountPtr<SICRParam> param = set->getParam(u"P");
    ASSERT_TRUE(param);
    EXPECT_EQ(KindOf(*param), row.kind);
    EXPECT_EQ(param->hasValue(), row.hasValue);
    EXPECT_EQ(param->getName(), u"P");
  }
  EXPECT_TRUE(ConfigReports(capture).empty());
}

// The actual side has the same order of precedence, with the bad value inside the error bag in
// place of the default. A default means nothing here, so a parameter holding only that is unknown.
TEST(SIConfigLayout, ActualKindFromValueElseBadValue) {
  // Builds an error bag with the given bad value and a nonzero id, so that the row describes a
  // real error.
  auto error = [](Prop bad) { return MakeBag({bad, {layout::kErrorId, 5}}); };
  const KindRow rows[] = {
      {"long value", MakeBag({{layout::kValue, 8}}), "long", true},
      {"bag value", MakeBag({{layout::kValue, MakeList({})}}), "set", true},
      {"double bad value only", MakeBag({{layout::kErrorDescription, error({layout::kBadValue, 1.5})}}), "double",
       false},
      {"string bad value only", MakeBag({{layout::kErrorDescription, error({layout::kBadValue, u"x"})}}), "string",
       false},
      {"error without bad value", MakeBag({{layout::kErrorDescription, MakeBag({{layout::kErrorId, 5}})}}),
       "unknown", false},
      {"neither", MakeBag({}), "unknown", false},
      {"boolean value", MakeBag({{layout::kValue, true}}), "unknown", true},
      {"string value, long bad value",
       MakeBag({{layout::kValue, u"x"}, {layout::kErrorDescription, error({layout::kBadValue, 3})}}), "string", true},
      {"default is no actual property", MakeBag({{layout::kDefaultValue, 8}}), "unknown", false},
  };
  SLogCapture capture;
  for (const KindRow& row : rows) {
    SCOPED_TRACE(row.what);
    Put(*row.param, {layout::kName, u"P"});
    auto set = MakeRefCounted<SICARParamSet>(MakeList({row.param}), u"S", SIConfigHelper::SERVICE_EDGE);
    CSmartRefCountPtr<SICARParam> param = set->getParam(u"P");
    ASSERT_TRUE(param);
    EXPECT_EQ(KindOf(*param), row.kind);
    EXPECT_EQ(param->hasValue(), row.hasValue);
  }
  EXPECT_TRUE(ConfigReports(capture).empty());
}

// SI_CONFIG and SI_CONFIG_ACTUAL: a bag, or a string holding a bag's text
// in any of the three versions; anything else reads as an empty set.
TEST(SIConfigLayout, EdgeSetsReadFromEveryStoredForm) {
  // The second name is made of characters that also have a meaning in the text forms. It must come
  // back unchanged from each version, which shows that it was escaped and restored properly.
  const BagPtr set = MakeList({MakeBag({{layout::kName, u"A"}, {layout::kValue, 1}}),
                               MakeBag({{layout::kName, u"B=&,{}%"}, {layout::kValue, u"x y"}})});
  const std::vector<std::string> both = {"A", "B=&,{}%"};
  const SWCharString v1 = TextOf(*set, TypeHolder::URL_VERSION_1);
  const SWCharString v2 = TextOf(*set, TypeHolder::URL_VERSION_2);
  const SWCharString v3 = TextOf(*set, TypeHolder::URL_VERSION_3);
  const struct {
    const char* what;
    // No value here means that the property is absent, which is a different case from one stored
    // with the wrong type.
    std::optional<Prop::Value> stored;
    std::vector<std::string> names;
  } rows[] = {
      {"bag", Prop::Value(set), both},
      {"text version 1", Prop::Value(v1.c_str()), both},
      {"text version 2", Prop::Value(v2.c_str()), both},
      {"text version 3", Prop::Value(v3.c_str()), both},
      {"text of no bag", Prop::Value(u"not a bag"), {}},
      {"text broken off", Prop::Value(u"3&3=A,0P&1924={3&3=x"), {}},
      {"a long", Prop::Value(int32_t{5}), {}},
      {"absent", std::nullopt, {}},
  };
  FakeConfigMaps maps;
  maps.AddService(77, u"Svc");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The edge carries only its id; no name is stored in it.
    BagPtr edge = MakeBag({{layout::kId, 77}});
    if (row.stored) {
      // Both properties get the same content, so one row checks the desired and the actual reader
      // alike.
      Put(*edge, {layout::kConfig, *row.stored});
      Put(*edge, {layout::kConfigActual, *row.stored});
    }
    const BagPtr edges = MakeList({edge});
    SLogCapture capture;
    auto desired = MakeRefCounted<ReaderWithMaps<SIConfigReader>>(edges, nullptr, maps);
    auto actual = MakeRefCounted<ReaderWithMaps<SIConfigActualReader>>(edges, nullptr, maps);
    CSmartRefCountPtr<SICRParamSet> desiredSet = desired->getServiceParams(77);
    CSmartRefCountPtr<SICARParamSet> actualSet = actual->getServiceParams(77);
    // Content that cannot be read still gives a set, only an empty one. A null set would mean that
    // the edge itself was not found.
    ASSERT_TRUE(desiredSet && actualSet);
    SIArray<SWCharString> desiredNames, actualNames;
    EXPECT_TRUE(desiredSet->getParamList(desiredNames));
    EXPECT_TRUE(actualSet->getParamList(actualNames));
    // Broken text must give no names at all, not the part that came before the break.
    EXPECT_EQ(Narrow(desiredNames), row.names);
    EXPECT_EQ(Narrow(actualNames), row.names);
    // The name can only have come from maps, because the edge holds just SI_ID 77.
    EXPECT_EQ(desiredSet->getSetName(), u"Svc");
    EXPECT_EQ(desiredSet->getEdgeType(), SIConfigHelper::SERVICE_EDGE);
    EXPECT_EQ(static_cast<bool>(desiredSet->getParam(u"A")), !row.names.empty());
    // Unreadable content is not reported either, so a damaged edge looks like one without
    // configuration.
    EXPECT_TRUE(ConfigReports(capture).empty());
  }
}

// A list whose count is read through its text may be stored as text; its
// elements are read only from a bag.
TEST(SIConfigLayout, RangeListCountedFromTextButReadOnlyFromBag) {
  const BagPtr ranges = MakeList({MakeBag({{layout::kMin, 1}, {layout::kMax, 9}})});
  const SWCharString text = TextOf(*ranges, TypeHolder::URL_VERSION_3);
  for (bool asText : {false, true}) {
    SCOPED_TRACE(asText ? "as text" : "as bag");
    BagPtr bag = MakeBag({{layout::kName, u"P"}, {layout::kValue, 5}});
    // The same one-range list is stored in both rounds; only its form differs.
    Put(*bag, {layout::kValidRanges, asText ? Prop::Value(text.c_str()) : Prop::Value(ranges)});
    auto set = MakeRefCounted<SICRParamSet>(MakeList({bag}), u"S", SIConfigHelper::SERVICE_EDGE);
    CSmartRefCountPtr<SICRParam> param = set->getParam(u"P");
    ASSERT_TRUE(param && param->isLong());
    const Zeplibhelper400::SICRLongParam* p = param->getLong();
    // The count is 1 in both forms, so a caller cannot conclude from it that the range can be
    // read.
    EXPECT_EQ(p->getNRanges(), 1u);
    int32_t low = -1, high = -1;
    // Ranges are asked for from 0 although the bag numbers its elements from 1, so index 0 means
    // Element(1). For the text form the call returns false.
    EXPECT_EQ(p->getNthRange(0, low, high), !asText);
  }
}

// Edges that double as parameters: SI_ID n and SI_NAME "E<n>".
BagPtr Edge(int32_t id) {
  const std::string name = "E" + std::to_string(id);
  const SWCharString wide = ZepTest::Wide(name);
  BagPtr edge = MakeBag({{layout::kId, id}});
  edge->SetPropString(layout::kName, wide, 0);
  return edge;
}

// Each list is read twice, as edges and as parameters, and both must skip the same elements. Any
// number of missing elements gives one report together, while an element that is no bag gets its
// own. With a count of 5, elements 2 and 4 missing and element 3 a long, that makes 1 + 1 = 2.
// Elements beyond the count are ignored silently, and a count that is absent, negative or no long
// reads as 0.
TEST(SIConfigLayout, NumberedListsWalkWhatTheBagHolds) {
  const struct {
    const char* what;
    BagPtr list;
    // The ids expected in the order of the element numbers, whatever order the elements were added
    // in.
    std::vector<int32_t> ids;
    // How many reports reading the ids should cause.
    std::size_t reports;
  } rows[] = {
      {"dense", MakeBag({{layout::kTotal, 3}, {Element(1), Edge(11)}, {Element(2), Edge(12)}, {Element(3), Edge(13)}}),
       {11, 12, 13}, 0},
      {"element 2 missing", MakeBag({{layout::kTotal, 3}, {Element(1), Edge(11)}, {Element(3), Edge(13)}}),
       {11, 13}, 1},
      {"element 2 no bag", MakeBag({{layout::kTotal, 3}, {Element(1), Edge(11)}, {Element(2), 12}, {Element(3), Edge(13)}}),
       {11, 13}, 1},
      {"two missing, one no bag: one report for the gaps",
       MakeBag({{layout::kTotal, 5}, {Element(1), Edge(11)}, {Element(3), 13}, {Element(5), Edge(15)}}), {11, 15}, 2},
      {"element beyond the count", MakeBag({{layout::kTotal, 2}, {Element(1), Edge(11)}, {Element(2), Edge(12)},
                                            {Element(3), Edge(13)}}),
       {11, 12}, 0},
      {"added out of order", MakeBag({{layout::kTotal, 3}, {Element(3), Edge(13)}, {Element(1), Edge(11)},
                                      {Element(2), Edge(12)}}),
       {11, 12, 13}, 0},
      {"count 0", MakeBag({{layout::kTotal, 0}, {Element(1), Edge(11)}}), {}, 0},
      {"count negative", MakeBag({{layout::kTotal, -1}, {Element(1), Edge(11)}}), {}, 0},
      {"count no long", MakeBag({{layout::kTotal, u"1"}, {Element(1), Edge(11)}}), {}, 0},
      {"count absent", MakeBag({{Element(1), Edge(11)}}), {}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A new capture for each row, so that the reports of earlier rows are not counted again.
    SLogCapture capture;
    auto reader = MakeRefCounted<SIConfigReader>(row.list, row.list);
    std::vector<int32_t> ids = {99};
    EXPECT_TRUE(reader->getServiceIds(ids));
    std::vector<int32_t> expectedIds = {99};  // appended to, never cleared
    expectedIds.insert(expectedIds.end(), row.ids.begin(), row.ids.end());
    EXPECT_EQ(ids, expectedIds);
    const std::vector<Dunlib400::SAssertRecord> reports = ConfigReports(capture);
    // Checked before the parameter set below reads the same list, so the number covers the reading
    // of the ids alone.
    ASSERT_EQ(reports.size(), row.reports);
    for (const auto& report : reports) EXPECT_EQ(report.expression, u"0");

    // The same list as a parameter set: the names in list order.
    std::vector<std::string> expected;
    // Edge 11 has the name "E11", so the expected names follow from the expected ids.
    for (int32_t id : row.ids) expected.push_back("E" + std::to_string(id));
    SIArray<SWCharString> names;
    auto set = MakeRefCounted<SICRParamSet>(row.list, u"S", SIConfigHelper::SERVICE_EDGE);
    EXPECT_TRUE(set->getParamList(names));
    EXPECT_EQ(Narrow(names), expected);
    // Lookup by name has to get past gaps and foreign elements too, not stop at the first one.
    for (const std::string& name : expected) EXPECT_TRUE(set->getParam(ZepTest::Wide(name))) << name;
  }
}

// SI_TOTAL comes from a peer and may be any long. Only the elements the bag
// holds are visited (an element number above 0xFFFFFF has a dynamic id and
// is found too), no element number becomes a property name, and a writer
// that would need such a number fails instead.
TEST(SIConfigLayout, HugeCountAnswersAsTheElementsHeld) {
  // Looked up before the dynamic properties are counted below, so the id needed for this element
  // does not show up as growth.
  const int32_t farId = CWireObject::LookupProperty(Dunlib400::SWCharStringCI(u"2000000000"));
  // Elements 1 and 3 stand under a count of 2147483647. Reading by trying each number in turn
  // would take over two billion steps, so this test would hardly end.
  const BagPtr set = MakeBag({{layout::kTotal, INT32_MAX},
                              {Element(1), MakeBag({{layout::kName, u"P1"}, {layout::kValue, 1}})},
                              {Element(3), MakeBag({{layout::kName, u"P3"}, {layout::kValue, 3}})}});
  // This edge is placed at element 2000000000 and holds the parameter set, so every lookup of its
  // parameters must first get across the large gap.
  BagPtr far = Edge(79);
  Put(*far, {layout::kConfig, set});
  const BagPtr edges = MakeBag({{layout::kTotal, INT32_MAX}, {Element(1), Edge(77)}, {Element(2), Edge(78)},
                                {farId, far}});
  FakeConfigMaps maps;
  maps.AddService(77, u"A");
  maps.AddService(78, u"B");
  maps.AddService(79, u"C");

  // The state to compare with at the end. Everything from here on, reading and writing, must leave
  // it unchanged.
  const std::size_t before = CWireObject::DynamicPropertyCount();
  SLogCapture capture;
  auto reader = MakeRefCounted<ReaderWithMaps<SIConfigReader>>(edges, nullptr, maps);
  std::vector<int32_t> ids;
  reader->getServiceIds(ids);
  // The far edge comes last, in the order of the numbers, and is not lost behind the gap.
  EXPECT_EQ(ids, (std::vector<int32_t>{77, 78, 79}));
  // Nearly two billion missing elements still make a single report.
  EXPECT_EQ(ConfigReports(capture).size(), 1u);
  // "D" is unknown to maps, so the answer is null.
  EXPECT_FALSE(reader->getServiceParams(u"D"));
  // Name and id must both lead to the far edge, the name by way of maps.
  CSmartRefCountPtr<SICRParamSet> byName = reader->getServiceParams(u"C");
  CSmartRefCountPtr<SICRParamSet> byId = reader->getServiceParams(79);
  ASSERT_TRUE(byName && byId);
  SIArray<SWCharString> names;
  byId->getParamList(names);
  EXPECT_EQ(Narrow(names), (std::vector<std::string>{"P1", "P3"}));
  EXPECT_TRUE(byName->getParam(u"P3"));
  // Number 2 lies within the count but has no element, so the search must end with no result.
  EXPECT_FALSE(byName->getParam(u"P2"));
  // The actual reader's set is given the same bag directly and must cope with the count in the
  // same way.
  auto actualSet = MakeRefCounted<SICARParamSet>(set, u"S", SIConfigHelper::SERVICE_EDGE);
  EXPECT_TRUE(actualSet->getParam(u"P3"));
  EXPECT_FALSE(actualSet->getParam(u"P2"));

  // A merge into the set: P1 is written in place; a new name has no number left.
  const BagPtr target = MakeList({MakeBag({{layout::kId, 79}, {layout::kConfig, set}})});
  auto builder = MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);
  // P1 already has element 1, so its new value needs no further number and the write succeeds
  // despite the full count.
  builder->newParamSet(u"C").setLongParam(u"P1", 10);
  EXPECT_TRUE(builder->toPropertyBag(*target));
  // A new parameter would need the number after INT32_MAX, which no long can hold. The write must
  // return false instead of wrapping around to a negative number.
  builder->newParamSet(u"C").setLongParam(u"New", 1);
  EXPECT_FALSE(builder->toPropertyBag(*target));

  // Turning element numbers into property names would have added dynamic properties, so an equal
  // count shows that neither the readers nor the failed write did so.
  EXPECT_EQ(CWireObject::DynamicPropertyCount(), before);
}

}  // namespace
