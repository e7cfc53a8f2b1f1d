// The parameter set union: its reads as a table, the kind tests, the
// comparison of the two sides, and the sets built from either side.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include <dunlib/logcapture.h>
#include <zeplibhelper/sicabparam.h>
#include <zeplibhelper/sicbparam.h>
#include <zeplibhelper/siconfigbuilder.h>
#include <zeplibhelper/siconfigparamsetunion.h>
#include <zeplibhelper/siconfigreader.h>

#include "actualfields.h"
#include "configbags.h"

namespace {

using namespace configtest;
using Dunlib400::SIArray;
using Dunlib400::SLogCapture;
using Zeplibhelper400::SICABParamSetParam;
using Zeplibhelper400::SICBParamSet;
using Zeplibhelper400::SIConfigBuilder;
using Zeplibhelper400::SIConfigParamSetUnion;
using Zeplibhelper400::SIConfigReader;
using Zeplibhelper400::SICRParamSet;
namespace SIConfigHelper = Zeplibhelper400::SIConfigHelper;

using NestedSet = SICABParamSetParam::StackSICABParamSet;

// Builds one parameter element: its name plus exactly one further property. Passing a default
// value instead of a value makes a parameter that exists but has no value, which several cases
// below depend on.
BagPtr Param(const char16_t* name, Prop value) { return MakeBag({{layout::kName, name}, value}); }

// Desired and last good sides of the read table.
BagPtr DesiredBag() {
  // Most names cover one relation to the last good side. "dnv" holds only a default, "dl" is
  // missing on the other side, "dother" and "dbl" are there with another kind, and "both" and "ds"
  // agree.
  return MakeList({Param(u"ds", {layout::kValue, u"d"}), Param(u"dl", {layout::kValue, 1}),
                   Param(u"dnv", {layout::kDefaultValue, 5}), Param(u"dother", {layout::kValue, u"x"}),
                   Param(u"both", {layout::kValue, 4}), Param(u"dbl", {layout::kValue, 3.0}),
                   Param(u"set", {layout::kValue, MakeList({Param(u"a", {layout::kValue, 1})})})});
}

BagPtr LastGoodBag() {
  // "lg" exists only here. "dnv" has the value 7 that the desired side lacks, "dother" is a long
  // against a desired string, and "a" inside "set" is 2 against a desired 1.
  return MakeList({Param(u"ds", {layout::kValue, u"d"}), Param(u"dnv", {layout::kValue, 7}),
                   Param(u"dother", {layout::kValue, 3}), Param(u"lg", {layout::kValue, 9}),
                   Param(u"both", {layout::kValue, 4}), Param(u"dbl", {layout::kValue, 3}),
                   Param(u"set", {layout::kValue, MakeList({Param(u"a", {layout::kValue, 2})})})});
}

// The desired bag goes first and the last good bag second. Swapping them would turn round every
// expectation in the tests that use this table.
SIConfigParamSetUnion TableUnion() { return SIConfigParamSetUnion(DesiredSet(DesiredBag()), ReadBack(LastGoodBag())); }

using Value = std::variant<int32_t, double, SWCharString>;
enum class Read { Union, Desired, LastGood, Default };

// T has to be one of the alternatives of Value, since the result is converted to it. Every getter
// has the same shape: it returns whether it found a value and writes that value to its second
// argument.
template <class T>
std::optional<Value> ReadAs(const SIConfigParamSetUnion& u, Read read, const SWCharString& name) {
  T value{};
  bool found = false;
  switch (read) {
    case Read::Union:
      found = u.getParamValue(name, value);
      break;
    case Read::Desired:
      found = u.getParamDesiredValue(name, value);
      break;
    case Read::LastGood:
      found = u.getParamLastGoodValue(name, value);
      break;
    case Read::Default:
      found = u.getParamDefaultValue(name, value);
      break;
  }
  // Only the returned flag decides. Whatever a getter leaves in the value when it returns false is
  // dropped, so these reads don't check that a failed getter keeps its argument.
  return found ? std::optional<Value>(value) : std::nullopt;
}

TEST(SIConfigParamSetUnion, ReadsAsTheirKindFromTheirSide) {
  struct Case {
    const char* what;
    Read read;
    const char16_t* name;
    int kind;  // index of Value
    // An empty optional means that the getter has to return false.
    std::optional<Value> expected;
  };
  // Two rows show when a union read moves on. "dnv" has a desired parameter without a value, so
  // the read takes 7 from last good. "dother" has the desired string "x", so a long read fails
  // there and never reaches the long 3 of last good.
  const Case cases[] = {
      {"desired value", Read::Union, u"ds", 2, SWCharString(u"d")},
      {"desired of another kind ends the read", Read::Union, u"dother", 0, std::nullopt},
      {"a long read as a string", Read::Union, u"dl", 2, std::nullopt},
      {"desired without value: last good", Read::Union, u"dnv", 0, 7},
      {"only last good", Read::Union, u"lg", 0, 9},
      {"nowhere", Read::Union, u"none", 0, std::nullopt},
      {"desired side alone", Read::Desired, u"dnv", 0, std::nullopt},
      {"desired side, asked kind", Read::Desired, u"dbl", 1, 3.0},
      {"desired side, other kind", Read::Desired, u"dbl", 0, std::nullopt},
      {"last good side alone", Read::LastGood, u"dnv", 0, 7},
      {"last good side, other kind", Read::LastGood, u"dother", 2, std::nullopt},
      {"desired default", Read::Default, u"dnv", 0, 5},
      {"no default", Read::Default, u"dl", 0, std::nullopt},
  };
  const SIConfigParamSetUnion u = TableUnion();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The type is a template argument, so the index is mapped to a call by hand. Index 0 is the
    // long, 1 the double, and anything else reads as a string. Reordering the alternatives of
    // Value means changing this chain and the table together.
    std::optional<Value> got = c.kind == 0   ? ReadAs<int32_t>(u, c.read, c.name)
                               : c.kind == 1 ? ReadAs<double>(u, c.read, c.name)
                                             : ReadAs<SWCharString>(u, c.read, c.name);
    // Equality needs the same alternative as well as the same content, so a long 3 would not pass
    // for a double 3.0.
    EXPECT_TRUE(got == c.expected);
  }

  EXPECT_TRUE(u.paramHasLastGoodValue(u"dnv"));
  // The desired parameter is there, but its default of 5 does not count as a value.
  EXPECT_FALSE(u.paramHasDesiredValue(u"dnv"));
  EXPECT_FALSE(u.paramHasDesiredValue(u"lg"));
  // An assertion that stops the test, because the next line dereferences the result.
  ASSERT_TRUE(u.getParamDesiredParamSetValue(u"set"));
  EXPECT_TRUE(u.getParamDesiredParamSetValue(u"set")->getParam(u"a"));
  EXPECT_TRUE(u.getParamLastGoodParamSetValue(u"set"));
  // Last good does hold "dnv", but as the long 7, so asking for a set gives null.
  EXPECT_FALSE(u.getParamLastGoodParamSetValue(u"dnv"));
  EXPECT_FALSE(u.getParamDesired(u"lg"));
  EXPECT_TRUE(u.getParamLastGood(u"lg"));

  SIArray<SWCharString> names;
  u.getParamNames(names);
  // The names come from the desired side in the order of its list. "lg" is missing although reads
  // by that name succeed.
  EXPECT_EQ(names, (SIArray<SWCharString>{u"ds", u"dl", u"dnv", u"dother", u"both", u"dbl", u"set"}));
}

TEST(SIConfigParamSetUnion, DesiredSideDecidesTheKind) {
  const SIConfigParamSetUnion u = TableUnion();
  // Last good holds the long 3 under this name, but the desired string settles the kind. For "lg"
  // there is no desired parameter, so the last good long is used instead.
  EXPECT_TRUE(u.paramIsString(u"dother"));
  EXPECT_FALSE(u.paramIsLong(u"dother"));
  EXPECT_TRUE(u.paramIsLong(u"lg"));
  // Desired is the double 3.0 and last good the long 3, so this too is answered from the desired
  // side.
  EXPECT_TRUE(u.paramIsDouble(u"dbl"));
  EXPECT_TRUE(u.paramIsParamSet(u"set"));
  EXPECT_FALSE(u.paramIsLong(u"none"));
}

TEST(SIConfigParamSetUnion, SidesDifferUnlessBothHoldOneValue) {
  const SIConfigParamSetUnion u = TableUnion();
  EXPECT_FALSE(u.paramLastGoodAndDesiredDiffer(u"both"));
  EXPECT_FALSE(u.paramLastGoodAndDesiredDiffer(u"ds")) << "equal strings";
  // Kinds are compared before numbers count: 3.0 and 3 are equal as numbers and still differ here.
  EXPECT_TRUE(u.paramLastGoodAndDesiredDiffer(u"dbl")) << "double 3.0 against long 3";
  EXPECT_TRUE(u.paramLastGoodAndDesiredDiffer(u"dnv")) << "a desired parameter without value";
  EXPECT_TRUE(u.paramLastGoodAndDesiredDiffer(u"lg")) << "no desired parameter";
  // The sets hold "a" as 1 and as 2. This case does not tell whether two sets with equal contents
  // would count as equal.
  EXPECT_TRUE(u.paramLastGoodAndDesiredDiffer(u"set"));
  const SIConfigParamSetUnion noLastGood(DesiredSet(DesiredBag()), nullptr);
  // "both" is 4 on each side of the table, so the null last good side alone makes the difference
  // here.
  EXPECT_TRUE(noLastGood.paramLastGoodAndDesiredDiffer(u"both"));
}

TEST(SIConfigParamSetUnion, BuildsFromEitherSideRecursingIntoSets) {
  const BagPtr desired = MakeList({Param(u"a", {layout::kValue, 1}), Param(u"b", {layout::kValue, u"x"}),
                                   Param(u"n", {layout::kValue, MakeList({Param(u"c", {layout::kValue, 2.5})})})});
  // "a" carries a value together with an error and the restart flag, so that the build from last
  // good has all of them to copy. "extra" has no desired counterpart and must not appear in a set
  // built from the desired names.
  const BagPtr lastGood =
      MakeList({MakeBag({{layout::kName, u"a"},
                         {layout::kValue, 2},
                         {layout::kRequiresRestart, true},
                         {layout::kErrorDescription, MakeBag({{layout::kBadValue, 7}, {layout::kErrorId, 3}})}}),
                Param(u"b", {layout::kValue, u"y"}), Param(u"extra", {layout::kValue, 0}),
                Param(u"n", {layout::kValue, MakeList({Param(u"c", {layout::kValue, 3.5})})})});
  const SIConfigParamSetUnion u(DesiredSet(desired), ReadBack(lastGood));

  NestedSet fromDesired(u"set", SIConfigHelper::NESTED_SET);
  ASSERT_TRUE(u.buildParamSetFromDesired(fromDesired));
  // The built set is turned into a bag and read again, so the checks see what was written and not
  // the state of the builder.
  auto published = ReadBack(Published(fromDesired));
  // The fields are the value, the erroneous value, the error id and the restart flag. From the
  // desired side only the value is set; the 7, 3 and true that last good holds for "a" must not
  // leak in.
  EXPECT_EQ(FieldsOf<int32_t>(*published, u"a"), (Fields<int32_t>{1, {}, 0, false}));
  EXPECT_EQ(FieldsOf<SWCharString>(*published, u"b"), (Fields<SWCharString>{SWCharString(u"x"), {}, 0, false}));
  EXPECT_EQ(FieldsOf<double>(*published->getParam(u"n")->getParamSet()->getValue(), u"c"),
            (Fields<double>{2.5, {}, 0, false}));
  EXPECT_FALSE(published->getParam(u"extra")) << "only desired names";

  NestedSet fromLastGood(u"set", SIConfigHelper::NESTED_SET);
  ASSERT_TRUE(u.buildParamSetFromLastGood(fromLastGood));
  published = ReadBack(Published(fromLastGood));
  // From last good the error travels with the value: value 2, bad value 7, error id 3, restart
  // true.
  EXPECT_EQ(FieldsOf<int32_t>(*published, u"a"), (Fields<int32_t>{2, 7, 3, true}));
  EXPECT_EQ(FieldsOf<SWCharString>(*published, u"b"), (Fields<SWCharString>{SWCharString(u"y"), {}, 0, false}));
  // The nested set is also taken from last good, which gives 3.5 and not the desired 2.5.
  EXPECT_EQ(FieldsOf<double>(*published->getParam(u"n")->getParamSet()->getValue(), u"c"),
            (Fields<double>{3.5, {}, 0, false}));
}

TEST(SIConfigParamSetUnion, BuildsStopAtTheFirstMissingValueAndKeepWhatWasBuilt) {
  // "gap" stands between two good parameters. It has only a default on the desired side and is
  // absent from last good, so both builds meet a missing value there, after "a" and before "z".
  const BagPtr desired = MakeList(
      {Param(u"a", {layout::kValue, 1}), Param(u"gap", {layout::kDefaultValue, 5}), Param(u"z", {layout::kValue, 3})});
  const SIConfigParamSetUnion u(
      DesiredSet(desired), ReadBack(MakeList({Param(u"a", {layout::kValue, 2}), Param(u"z", {layout::kValue, 4})})));
  for (bool fromDesired : {true, false}) {
    SCOPED_TRACE(fromDesired ? "from desired" : "from last good");
    NestedSet set(u"set", SIConfigHelper::NESTED_SET);
    // The conditional runs just one of the two builds, so each pass starts from its own new set.
    EXPECT_FALSE(fromDesired ? u.buildParamSetFromDesired(set) : u.buildParamSetFromLastGood(set));
    auto published = ReadBack(Published(set));
    EXPECT_EQ(FieldsOf<int32_t>(*published, u"a")->value, fromDesired ? 1 : 2);
    // Both sides hold a value for "z", so its absence shows that the build stopped at "gap" and
    // did not skip it.
    EXPECT_FALSE(published->getParam(u"z"));
  }

  // An exception of the target set ends the build with false.
  NestedSet taken(u"set", SIConfigHelper::NESTED_SET);
  // "a" is already in the target as a string, so adding the desired long "a" runs into it.
  taken.setStringParam(u"a");
  EXPECT_FALSE(u.buildParamSetFromDesired(taken));

  // No desired set: no names, nothing to build.
  const SIConfigParamSetUnion noDesired(nullptr, ReadBack(MakeList({Param(u"a", {layout::kValue, 2})})));
  NestedSet empty(u"set", SIConfigHelper::NESTED_SET);
  EXPECT_TRUE(noDesired.buildParamSetFromDesired(empty));
  // Last good holds "a", yet nothing is copied, because this build also walks the desired names.
  // Having no names counts as success.
  EXPECT_TRUE(noDesired.buildParamSetFromLastGood(empty));
  EXPECT_EQ(Describe(*Published(empty)), "SI_TOTAL=0");
}

// The declaration set, written by a builder and read by a desired reader.
class InsertValueTest : public ::testing::Test {
 protected:
  // The id 1 and the name "S" have to belong together: Target() asks for the set by name and
  // Written() reads it by id.
  InsertValueTest() { maps.AddService(1, u"S"); }
  SICBParamSet& Target() { return builder->newParamSet(u"S"); }
  CSmartRefCountPtr<SICRParamSet> Written() {
    BagPtr edges(new CWireObject());
    // Written() returns a value, and the fatal ASSERT macros work only in functions returning
    // void, so a failed write is recorded here and the function goes on.
    EXPECT_TRUE(builder->toPropertyBag(*edges));
    return Dunlib400::MakeRefCounted<ReaderWithMaps<SIConfigReader>>(edges, nullptr, maps)->getServiceParams(1);
  }
  static int32_t LongOf(const SICRParamSet& set, const char16_t* name) {
    // -1 stands for a missing parameter or one that is no long, so no test value may be -1.
    int32_t value = -1;
    if (auto p = set.getParam(name); p && p->isLong()) p->getLong()->getValue(value);
    return value;
  }

  // Has to stay above the builder, whose initializer uses it: members are initialized in the order
  // of their declaration. The constructor body adds the service after that, when the builder
  // already exists.
  FakeConfigMaps maps;
  CSmartRefCountPtr<SIConfigBuilder> builder =
      Dunlib400::MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);
  // "Status" is 0 at both levels, so a replaced value shows which of the two sets was the target.
  // There is no last good side.
  const SIConfigParamSetUnion u{
      DesiredSet(MakeList({Param(u"Status", {layout::kValue, 0}), Param(u"n", {layout::kValue, 4}),
                           Param(u"inner", {layout::kValue, MakeList({Param(u"Status", {layout::kValue, 0})})})})),
      nullptr};
};

TEST_F(InsertValueTest, ReplacesOneOfThreeNamesInTheTargetSet) {
  SLogCapture capture;
  // The text "1" arrives as the long 1 in place of the copied 0, while "n" passes through
  // unchanged.
  ASSERT_TRUE(u.buildParamSetFromDesiredAndInsertValue(u"", u"Status", u"1", true, Target()));
  auto set = Written();
  EXPECT_EQ(LongOf(*set, u"Status"), 1);
  EXPECT_EQ(LongOf(*set, u"n"), 4);
  EXPECT_EQ(LongOf(*set->getParam(u"inner")->getParamSet()->getValue(), u"Status"), 0) << "not the target set";
  const auto reports = ConfigReports(capture);
  // One report for the whole call, although the build also goes through the set "inner".
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].message.find(u"DO NOT USE THIS FUNCTION IN PRODUCTION CODE!"), SWCharString::npos);
}

TEST_F(InsertValueTest, NamesOfTheTable) {
  struct Case {
    const char16_t* paramName;
    const char16_t* value;
    bool result;
    const char* inserted;  // the parameter's value as text; null: not inserted
  };
  // "yes" is no number and is stored as the long 0. "PropertyBag" keeps its text as a string. A
  // name outside the three makes the call return false and inserts nothing.
  const Case cases[] = {
      {u"ImpersonationInteractive", u"yes", true, "0"},
      {u"Status", u"1", true, "1"},
      {u"PropertyBag", u"3&1=x", true, "3&1=x"},
      {u"Other", u"1", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ZepTest::Narrow(c.paramName));
    // Each case needs a new builder, since Target() asks for a new set "S" every time and the
    // results of earlier cases must not show up.
    builder = Dunlib400::MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);
    EXPECT_EQ(u.buildParamSetFromDesiredAndInsertValue(u"", c.paramName, c.value, true, Target()), c.result);
    auto inserted = Written()->getParam(c.paramName);
    ASSERT_EQ(static_cast<bool>(inserted), c.inserted != nullptr);
    if (!inserted) continue;
    // One side is a string object, so this compares the texts and not two pointers.
    EXPECT_EQ(inserted->isString(), c.paramName == SWCharString(u"PropertyBag"));
    SWCharString text;
    int32_t number = -1;
    if (inserted->isString()) {
      EXPECT_TRUE(inserted->getString()->getValue(text));
    } else {
      EXPECT_TRUE(inserted->getLong()->getValue(number));
      text = ZepTest::Wide(std::to_string(number));
    }
    EXPECT_EQ(ZepTest::Narrow(text), c.inserted);
  }
}

TEST_F(InsertValueTest, NestedTargetSet) {
  ASSERT_TRUE(u.buildParamSetFromDesiredAndInsertValue(u"inner", u"Status", u"1", false, Target()));
  auto set = Written();
  EXPECT_EQ(LongOf(*set, u"Status"), 0) << "the top set copies";
  // The same name and value as in the top level test, but with "inner" as the target the two
  // results change places: 1 inside and 0 on top.
  EXPECT_EQ(LongOf(*set->getParam(u"inner")->getParamSet()->getValue(), u"Status"), 1);

  // Without the target set anywhere nothing is inserted, and that is no failure.
  builder = Dunlib400::MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);
  // The name is one of the three accepted ones, so only the target set that is not there keeps it
  // out.
  ASSERT_TRUE(u.buildParamSetFromDesiredAndInsertValue(u"elsewhere", u"PropertyBag", u"x", false, Target()));
  EXPECT_FALSE(Written()->getParam(u"PropertyBag"));
}

}  // namespace
