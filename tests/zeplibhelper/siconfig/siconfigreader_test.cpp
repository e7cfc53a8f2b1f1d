// The desired and actual readers: sets by id and by name with their
// different stops, readers from two bags, SI_PARENT_NAME, parameters of one
// name, and the typed getters.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <zeplibhelper/sicarparam.h>
#include <zeplibhelper/siconfigactualreader.h>
#include <zeplibhelper/siconfigreader.h>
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
using Zeplibhelper400::SIConfigReader;
using Zeplibhelper400::SICRParam;
using Zeplibhelper400::SICRParamSet;
namespace SIConfigHelper = Zeplibhelper400::SIConfigHelper;

// A set with a single long parameter, used as the configuration of an edge and also as a nested
// value.
BagPtr OneParam(const char16_t* name, int32_t value) {
  return MakeList({MakeBag({{layout::kName, name}, {layout::kValue, value}})});
}

// Takes a null set as well, so the result of a lookup can be passed in directly. A missing set, a
// missing parameter and one that is no long all give -1.
int32_t LongOf(const CSmartRefCountPtr<SICRParamSet>& set, const char16_t* name) {
  CSmartRefCountPtr<SICRParam> param = set ? set->getParam(name) : nullptr;
  int32_t value = -1;
  if (param && param->isLong()) param->getLong()->getValue(value);
  return value;
}

// Copies the messages into standard strings, so that a whole list is compared at once, with its
// order and length.
std::vector<std::u16string> Texts(const std::vector<Dunlib400::SAssertRecord>& reports) {
  std::vector<std::u16string> texts;
  for (const auto& report : reports) texts.push_back(std::u16string(report.message.view()));
  return texts;
}

// Services: 77 "Svc", an edge without SI_ID, 5 (no name), 78 "Later".
// Container: 90 "Box" without SI_CONFIG.
class SIConfigReaderTest : public testing::Test {
 protected:
  // Id 5 gets no name here, which gives the edge lists one edge that has an id but cannot be
  // named.
  SIConfigReaderTest() {
    maps.AddService(77, u"Svc");
    maps.AddService(78, u"Later");
    maps.AddContainer(90, u"Box");
  }

  FakeConfigMaps maps;
  // The value of "P" is the position of its edge, so the number read tells which edge a lookup
  // ended at.
  const BagPtr services = MakeList({MakeBag({{layout::kId, 77}, {layout::kConfig, OneParam(u"P", 1)}}),
                                    MakeBag({{layout::kConfig, OneParam(u"P", 2)}}),
                                    MakeBag({{layout::kId, 5}, {layout::kConfig, OneParam(u"P", 3)}}),
                                    MakeBag({{layout::kId, 78}, {layout::kConfig, OneParam(u"P", 4)}})});
  const BagPtr container = MakeList({MakeBag({{layout::kId, 90}})});
};

TEST_F(SIConfigReaderTest, SetsByIdSkipAndByNameStop) {
  auto reader = MakeRefCounted<ReaderWithMaps<SIConfigReader>>(services, container, maps);
  SLogCapture capture;
  // The first edge matches, so the lookup never meets the edge without SI_ID and reports nothing.
  EXPECT_EQ(LongOf(reader->getServiceParams(77), u"P"), 1);
  EXPECT_TRUE(ConfigReports(capture).empty());
  // Reaching the fourth edge means passing the second, which is reported and skipped, and the
  // third, whose id does not match.
  EXPECT_EQ(LongOf(reader->getServiceParams(78), u"P"), 4);
  EXPECT_EQ(ConfigReports(capture).size(), 1u);  // the edge without SI_ID, skipped

  // Drops the report of the lookup by id, so that the list below holds only what the next three
  // calls report.
  capture.Clear();
  EXPECT_EQ(LongOf(reader->getServiceParams(u"Svc"), u"P"), 1);
  EXPECT_FALSE(reader->getServiceParams(u"Later"));  // ends at the edge without SI_ID
  // The name of the id is looked up too, and 999 has none. This is the only report of the three
  // calls, so the lookup of "Later" ends without one.
  EXPECT_FALSE(reader->getServiceParams(999));
  EXPECT_EQ(Texts(ConfigReports(capture)),
            std::vector<std::u16string>{u"Couldn't find name for service or container object id 999"});

  CSmartRefCountPtr<SICRParamSet> set = reader->getServiceParams(u"Svc");
  EXPECT_EQ(set->getSetName(), u"Svc");
  EXPECT_EQ(set->getEdgeType(), SIConfigHelper::SERVICE_EDGE);
  CSmartRefCountPtr<SICRParamSet> box = reader->getContainerParams(90);
  // The edge has no SI_CONFIG and still gives a set. Its list of names is empty, and reading that
  // list succeeds.
  ASSERT_TRUE(box);
  SIArray<SWCharString> names;
  EXPECT_TRUE(box->getParamList(names));
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(box->getSetName(), u"Box");
  EXPECT_EQ(box->getEdgeType(), SIConfigHelper::CONTAINER_EDGE);
  EXPECT_TRUE(reader->getContainerParams(u"Box"));
  // 77 has a name in the maps, but it is a service and no container edge has that id.
  EXPECT_FALSE(reader->getContainerParams(77));
}

TEST_F(SIConfigReaderTest, NamesComeFromTheMapSourceAtEachCall) {
  auto reader = MakeRefCounted<ReaderWithMaps<SIConfigReader>>(services, container, maps);
  std::vector<int32_t> ids;
  EXPECT_TRUE(reader->getServiceIds(ids));
  // The edge without SI_ID is left out and the call still returns true. Id 5 is listed, since ids
  // need no name.
  EXPECT_EQ(ids, (std::vector<int32_t>{77, 5, 78}));
  const int calls = maps.Calls();
  // Added after the reader was made. "Late" in the next result shows that the names were not fixed
  // at that time.
  maps.AddService(5, u"Late");
  SIArray<SWCharString> names;
  EXPECT_TRUE(reader->getServiceNames(names));
  EXPECT_EQ(names, (SIArray<SWCharString>{u"Svc", u"Late", u"Later"}));
  // One call to the map source serves all three names. Asking once for each edge would break this
  // count.
  EXPECT_EQ(maps.Calls(), calls + 1);
  SIArray<SWCharString> containerNames;
  EXPECT_TRUE(reader->getContainerNames(containerNames));
  EXPECT_EQ(containerNames, SIArray<SWCharString>{u"Box"});
}

TEST_F(SIConfigReaderTest, ReadersFromTwoBagsHaveNoMaps) {
  // Made from the two bags alone, with no source of names. Ids still read, as they are in the
  // bags, but everything that needs a name comes back empty or null.
  auto desired = MakeRefCounted<SIConfigReader>(services, container);
  SLogCapture capture;
  std::vector<int32_t> ids, containerIds;
  EXPECT_TRUE(desired->getServiceIds(ids) && desired->getContainerIds(containerIds));
  EXPECT_EQ(ids, (std::vector<int32_t>{77, 5, 78}));
  EXPECT_EQ(containerIds, std::vector<int32_t>{90});
  SIArray<SWCharString> names;
  EXPECT_TRUE(desired->getServiceNames(names));
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(desired->getServiceParams(77));
  EXPECT_FALSE(desired->getServiceParams(u"Svc"));
  // Not even the lookup of an id is reported here, unlike 999 in the reader with maps.
  EXPECT_TRUE(ConfigReports(capture).empty());

  // The actual side names an edge by SI_PARENT_NAME, and has no empty-map stop.
  BagPtr named = MakeList({MakeBag({{layout::kId, 77}, {layout::kParentName, u"Svc"},
                                    {layout::kConfigActual, OneParam(u"P", 1)}})});
  auto actual = MakeRefCounted<SIConfigActualReader>(named, nullptr);
  CSmartRefCountPtr<SICARParamSet> set = actual->getServiceParams(u"Svc");
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->getParam(u"P"));
  // The same edge was just found by name. The lookup by id fails nevertheless, and the message
  // says that it is the name of the id which is missing.
  EXPECT_FALSE(actual->getServiceParams(77));
  // The capture has run since before the desired reader, so this single message also covers all
  // calls on that side.
  EXPECT_EQ(Texts(ConfigReports(capture)),
            std::vector<std::u16string>{u"Couldn't find infoobject name for service or container object id 77"});
  // The container bag is null, which reads as nothing found.
  EXPECT_FALSE(actual->getContainerParams(u"Svc"));
}

TEST_F(SIConfigReaderTest, ActualEdgesNamedByParentNameFirst) {
  // The edges differ in how they can be named: the first by SI_PARENT_NAME against another name in
  // the maps, the second by SI_PARENT_NAME without an id, the third not at all, and the fourth
  // only through the maps.
  const BagPtr edges = MakeList({MakeBag({{layout::kId, 77}, {layout::kParentName, u"Alias"},
                                          {layout::kConfigActual, OneParam(u"P", 1)}}),
                                 MakeBag({{layout::kParentName, u"Orphan"}}),
                                 MakeBag({{layout::kId, 5}}),
                                 MakeBag({{layout::kId, 78}, {layout::kConfigActual, OneParam(u"P", 4)}})});
  auto reader = MakeRefCounted<ReaderWithMaps<SIConfigActualReader>>(edges, nullptr, maps);
  SLogCapture capture;
  CSmartRefCountPtr<SICARParamSet> alias = reader->getServiceParams(u"Alias");
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->getSetName(), u"Alias");
  // Having no id does not matter in a lookup by name as long as the edge names itself.
  CSmartRefCountPtr<SICARParamSet> orphan = reader->getServiceParams(u"Orphan");
  ASSERT_TRUE(orphan);  // no SI_CONFIG_ACTUAL: an empty set
  EXPECT_FALSE(orphan->getParam(u"P"));
  EXPECT_FALSE(reader->getServiceParams(u"Svc"));    // edge 1 is "Alias"
  EXPECT_FALSE(reader->getServiceParams(u"Later"));  // ends at id 5, which has no name
  // By id the walk goes past the edge that ended the lookup by name: it reports the second edge,
  // passes id 5 and stops at 78.
  CSmartRefCountPtr<SICARParamSet> byId = reader->getServiceParams(78);
  ASSERT_TRUE(byId);
  EXPECT_EQ(byId->getSetName(), u"Later");
  EXPECT_EQ(ConfigReports(capture).size(), 1u);  // edge 2 has no SI_ID
}

TEST(SICRParamSet, FirstOfOneNameWinsAndNonBagsAreSkipped) {
  // The first element is a text where a bag is expected, and the other two share the name "P" with
  // the values 1 and 2, so the value read shows which one was chosen.
  const BagPtr set = MakeBag({{layout::kTotal, 3},
                              {Element(1), u"3&3=P,0P"},
                              {Element(2), MakeBag({{layout::kName, u"P"}, {layout::kValue, 1}})},
                              {Element(3), MakeBag({{layout::kName, u"P"}, {layout::kValue, 2}})}});
  auto desired = MakeRefCounted<SICRParamSet>(set, u"S", SIConfigHelper::SERVICE_EDGE);
  SLogCapture capture;  // the bag layer reports the text that does not read
  // The text is skipped and element 2 is the first match, hence 1 and not 2.
  EXPECT_EQ(LongOf(desired, u"P"), 1);
  SIArray<SWCharString> names;
  desired->getParamList(names);
  // Duplicates stay in the list of names, although a lookup by name reaches only the first.
  EXPECT_EQ(names, (SIArray<SWCharString>{u"P", u"P"}));

  // The actual side reads every element through its text: the string
  // element is a parameter without a value.
  auto actual = MakeRefCounted<SICARParamSet>(set, u"S", SIConfigHelper::SERVICE_EDGE);
  CSmartRefCountPtr<SICARParam> first = actual->getParam(u"P");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isUnknownType());
  EXPECT_FALSE(first->hasValue());
  // Changes the bag that both sets were made from. The actual set sees the change at its next
  // lookup, so it works on this bag and not on a copy.
  Put(*set, {Element(1), u"not a bag"});
  EXPECT_FALSE(actual->getParam(u"P"));  // an element that does not read ends the lookup
  // The same bad element that ends the lookup on the actual side is only skipped on the desired
  // side.
  EXPECT_EQ(LongOf(desired, u"P"), 1);
}

TEST(SICRParam, TypedGettersAndListIndexes) {
  const BagPtr ranges = MakeList({MakeBag({{layout::kMin, 1}, {layout::kMax, 9}})});
  // Elements are numbered from 1 in the bag while the getters count from 0, so getNthValidValue(1)
  // reads element 2, which is 8.
  const BagPtr values = MakeBag({{layout::kTotal, 2}, {Element(1), 4}, {Element(2), 8}});
  const BagPtr nested = OneParam(u"Inner", 3);
  const BagPtr set = MakeList({
      MakeBag({{layout::kName, u"L"}, {layout::kValue, 5}, {layout::kValidRanges, ranges},
               {layout::kValidValues, values}, {layout::kGroup, 2}}),
      MakeBag({{layout::kName, u"S"}, {layout::kValue, u"text"}, {layout::kDefaultValue, 7},
               {layout::kValidRanges, ranges}}),
      MakeBag({{layout::kName, u"D"}, {layout::kDefaultValue, 0.5}, {layout::kValue, 1.5}}),
      MakeBag({{layout::kName, u"N"}, {layout::kValue, nested}}),
  });
  auto reader = MakeRefCounted<SICRParamSet>(set, u"S", SIConfigHelper::SERVICE_EDGE);
  // Taken when the test bags are complete. The comparison at the end shows that reading them
  // leaves the count as it was.
  const std::size_t before = CWireObject::DynamicPropertyCount();

  CSmartRefCountPtr<SICRParam> l = reader->getParam(u"L");
  ASSERT_TRUE(l && l->isLong());
  int32_t low = -1, high = -1, value = -1;
  EXPECT_TRUE(l->getLong()->getNthRange(0, low, high));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 9);
  EXPECT_FALSE(l->getLong()->getNthRange(1, low, high));
  // In unsigned arithmetic UINT_MAX plus 1 is 0, so an index turned into an element number without
  // a range check could slip past an upper limit.
  EXPECT_FALSE(l->getLong()->getNthRange(UINT_MAX, low, high));
  EXPECT_EQ(l->getLong()->getNValidValues(), 2u);
  EXPECT_TRUE(l->getLong()->getNthValidValue(1, value));
  EXPECT_EQ(value, 8);
  EXPECT_FALSE(l->getLong()->getNthValidValue(2, value));
  EXPECT_FALSE(l->getLong()->getDefaultValue(value));
  int32_t order = 42, group = 0;
  // There is no order number in the bag. The call returns false and leaves the argument at 42, so
  // a caller can preset its own default.
  EXPECT_FALSE(l->getOrderNumber(order));
  EXPECT_EQ(order, 42);
  EXPECT_TRUE(l->getGroupNumber(group));
  EXPECT_EQ(group, 2);

  CSmartRefCountPtr<SICRParam> s = reader->getParam(u"S");
  ASSERT_TRUE(s && s->isString());
  SWCharString text;
  EXPECT_TRUE(s->getString()->getDefaultValue(text));  // any kind, as its text
  EXPECT_EQ(text, u"7");
  // For a string the valid ranges are read as limits of its length, from the same property that
  // gives a long its value ranges.
  EXPECT_EQ(s->getString()->getNLengthLimits(), 1u);
  EXPECT_TRUE(s->getString()->getNthLengthLimit(0, low, high));
  EXPECT_EQ(s->getString()->getNValidValues(), 0u);

  CSmartRefCountPtr<SICRParam> d = reader->getParam(u"D");
  ASSERT_TRUE(d && d->isDouble());
  double number = 0;
  EXPECT_TRUE(d->getDouble()->getDefaultValue(number));
  EXPECT_EQ(number, 0.5);
  EXPECT_EQ(d->getDouble()->getNRanges(), 0u);
  EXPECT_FALSE(d->getDouble()->getNthRange(0, number, number));

  CSmartRefCountPtr<SICRParam> n = reader->getParam(u"N");
  ASSERT_TRUE(n && n->isParamSet());
  CSmartRefCountPtr<SICRParamSet> inner = n->getParamSet()->getValue();
  ASSERT_TRUE(inner);
  // A nested set takes the name of the parameter that holds it.
  EXPECT_EQ(inner->getSetName(), u"N");
  EXPECT_EQ(inner->getEdgeType(), SIConfigHelper::NESTED_SET);
  EXPECT_EQ(LongOf(inner, u"Inner"), 3);
  EXPECT_FALSE(reader->getParam(u"absent"));

  EXPECT_EQ(CWireObject::DynamicPropertyCount(), before);
}

TEST(SICARParam, ErrorsRestartAndValues) {
  auto error = [](Prop bad, Prop id) { return MakeBag({bad, id}); };
  // The cases cover a value without an error, an error without a value, an error whose fields have
  // the wrong kinds, a nested set, and a value of a kind that has no typed parameter.
  const BagPtr set = MakeList({
      MakeBag({{layout::kName, u"Accepted"}, {layout::kValue, 10}, {layout::kRequiresRestart, true}}),
      MakeBag({{layout::kName, u"Rejected"}, {layout::kRequiresRestart, false},
               {layout::kErrorDescription, error({layout::kBadValue, 12}, {layout::kErrorId, 5})}}),
      MakeBag({{layout::kName, u"OddError"}, {layout::kValue, u"x"}, {layout::kRequiresRestart, 1},
               {layout::kErrorDescription, error({layout::kBadValue, 3}, {layout::kErrorId, u"5"})}}),
      MakeBag({{layout::kName, u"Set"}, {layout::kValue, OneParam(u"Inner", 3)}}),
      MakeBag({{layout::kName, u"Odd"}, {layout::kValue, true}}),
  });
  auto actual = MakeRefCounted<SICARParamSet>(set, u"S", SIConfigHelper::CONTAINER_EDGE);
  int32_t id = -1, value = -1;

  CSmartRefCountPtr<SICARParam> accepted = actual->getParam(u"Accepted");
  ASSERT_TRUE(accepted && accepted->isLong());
  EXPECT_TRUE(accepted->hasValue());
  EXPECT_FALSE(accepted->hasErrorInfo());
  // Without an error the call still succeeds and gives id 0. Use hasErrorInfo() to tell whether
  // there is an error.
  EXPECT_TRUE(accepted->getErrorId(id));
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(accepted->getRequiresRestart());
  EXPECT_TRUE(accepted->getLong()->getValue(value));
  EXPECT_EQ(value, 10);
  EXPECT_FALSE(accepted->getLong()->getErroneousValue(value));

  CSmartRefCountPtr<SICARParam> rejected = actual->getParam(u"Rejected");
  ASSERT_TRUE(rejected && rejected->isLong());  // typed by its bad value
  // Being typed as a long does not mean that there is a value: the kind comes from the bad value
  // 12, and getValue() below returns false.
  EXPECT_FALSE(rejected->hasValue());
  EXPECT_TRUE(rejected->hasErrorInfo());
  EXPECT_TRUE(rejected->getErrorId(id));
  EXPECT_EQ(id, 5);
  EXPECT_FALSE(rejected->getRequiresRestart());
  EXPECT_FALSE(rejected->getLong()->getValue(value));
  EXPECT_TRUE(rejected->getLong()->getErroneousValue(value));
  EXPECT_EQ(value, 12);

  CSmartRefCountPtr<SICARParam> odd = actual->getParam(u"OddError");
  // With both a value and a bad value present, the value decides the kind: the string "x" and not
  // the long 3.
  ASSERT_TRUE(odd && odd->isString());
  EXPECT_TRUE(odd->getErrorId(id));
  EXPECT_EQ(id, 0);                          // an error id that is no long
  EXPECT_FALSE(odd->getRequiresRestart());  // a flag that is no boolean
  SWCharString text;
  EXPECT_FALSE(odd->getString()->getErroneousValue(text));  // a long, not a string

  CSmartRefCountPtr<SICARParam> nested = actual->getParam(u"Set");
  ASSERT_TRUE(nested && nested->isParamSet());
  // This parameter has no restart flag, and a missing flag reads as false as long as there is a
  // bag.
  EXPECT_FALSE(nested->getRequiresRestart());
  CSmartRefCountPtr<SICARParamSet> inner = nested->getParamSet()->getValue();
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->getEdgeType(), SIConfigHelper::NESTED_SET);
  EXPECT_TRUE(inner->getParam(u"Inner"));

  CSmartRefCountPtr<SICARParam> unknown = actual->getParam(u"Odd");
  ASSERT_TRUE(unknown && unknown->isUnknownType());
  // The kind tests offer no typed access here, so the cast reaches the class itself. The pointer
  // is only borrowed, and the counted pointer above keeps the object alive.
  const auto* unknownParam = dynamic_cast<const Zeplibhelper400::SICARUnknownTypeParam*>(unknown.get());
  ASSERT_NE(unknownParam, nullptr);
  // The boolean is not lost: it can still be read from the bag of the parameter.
  EXPECT_TRUE(unknownParam->getWireObject()->isBoolProp(layout::kValue));

  auto withoutBag = MakeRefCounted<Zeplibhelper400::SICARLongParam>(u"Empty", nullptr);
  // With no bag at all the answers turn round: a restart is required and the error id cannot be
  // read, whereas a bag without these properties gives false and id 0.
  EXPECT_TRUE(withoutBag->getRequiresRestart());
  EXPECT_FALSE(withoutBag->getErrorId(id));
  EXPECT_FALSE(withoutBag->hasValue());
}

}  // namespace
