// The actual-value builders: the find-or-add forms, the copies from the
// readers with the restart rule, what a parameter writes, and the side's
// edge array.

#include <gtest/gtest.h>

#include <dunlib/logcapture.h>
#include <zeplibhelper/sicabparam.h>
#include <zeplibhelper/sicabparamset.h>
#include <zeplibhelper/siconfigactualbuilder.h>
#include <zeplibhelper/siconfigactualreader.h>
#include <zeplibhelper/siconfigexception.h>
#include <zeplibhelper/sicrparam.h>
#include <zeplibhelper/sicrparamset.h>

#include "actualfields.h"
#include "configbags.h"

namespace {

using namespace configtest;
using Dunlib400::SLogCapture;
using Zeplibhelper400::SICABParam;
using Zeplibhelper400::SICABParamSet;
using Zeplibhelper400::SICABParamSetParam;
using Zeplibhelper400::SICARParam;
using Zeplibhelper400::SICIncompatibleTypeException;
using Zeplibhelper400::SICNotFoundException;
using Zeplibhelper400::SIConfigActualReader;
using Zeplibhelper400::SICRParam;
using Zeplibhelper400::StackSIConfigActualBuilder;
namespace SIConfigHelper = Zeplibhelper400::SIConfigHelper;

using NestedSet = SICABParamSetParam::StackSICABParamSet;

// The forms of one kind, and four values of it.
struct LongKind {
  using T = int32_t;
  // The first two values fill a parameter and the last two replace them. All four differ, so a
  // published field shows which call wrote it. The last is the largest int32_t.
  static constexpr T v[4] = {1, -2, 3, 2147483647};
  template <class... A>
  static auto& Set(SICABParamSet& s, const A&... a) {
    // The number of arguments picks the form: name; name and value; name, bad value and error id;
    // or name, value, bad value and error id.
    return s.setLongParam(a...);
  }
};
struct DoubleKind {
  using T = double;
  // -1e300 lies far outside the range of float, so a passage through single precision would show.
  static constexpr T v[4] = {0.5, -1e300, 3.25, 4.0};
  template <class... A>
  static auto& Set(SICABParamSet& s, const A&... a) {
    return s.setDoubleParam(a...);
  }
};
struct StringKind {
  using T = SWCharString;
  // The empty string serves as a bad value and must read back as a present, empty text, not as a
  // missing one.
  static inline const T v[4] = {u"one", u"", u"th\u00e9 3", u"%ROOT%/4"};
  template <class... A>
  static auto& Set(SICABParamSet& s, const A&... a) {
    return s.setStringParam(a...);
  }
};

// Runs the four forms of one kind twice: first each on a name of its own, then each on a parameter
// that already carries value, bad value, error id and restart flag. Results are read from the
// published bag, not from the builder.
template <class K>
void CheckForms() {
  using F = Fields<typename K::T>;
  const auto& v = K::v;
  NestedSet set(u"set", SIConfigHelper::NESTED_SET);
  K::Set(set, SWCharString(u"name"));
  K::Set(set, SWCharString(u"value"), v[0]);
  K::Set(set, SWCharString(u"bad"), v[1], 7);
  K::Set(set, SWCharString(u"all"), v[0], v[1], 7);
  // With neither a value nor a bad value in the bag, the reader has nothing to take the kind from.
  // PublishedFields would return nothing here, so the parameter is examined directly.
  EXPECT_TRUE(ReadBack(Published(set))->getParam(u"name")->isUnknownType()) << "neither a value nor an error";
  EXPECT_EQ(PublishedFields<typename K::T>(set, u"value"), (F{v[0], {}, 0, false}));
  EXPECT_EQ(PublishedFields<typename K::T>(set, u"bad"), (F{{}, v[1], 7, false}));
  EXPECT_EQ(PublishedFields<typename K::T>(set, u"all"), (F{v[0], v[1], 7, false}));

  // On an existing parameter each form changes what it carries, and only that.
  struct Change {
    const char* form;
    // A plain function pointer, so the lambdas can capture nothing and name K::v instead of the
    // local v.
    void (*apply)(SICABParamSet&, const SWCharString&);
    F expected;
  };
  // For the long kind every case starts from value 1, bad value -2, error 7. The "bad" form then
  // leaves value 1 and gives bad value 2147483647 with error 9.
  const Change changes[] = {
      {"name", [](SICABParamSet& s, const SWCharString& n) { K::Set(s, n); }, F{v[0], v[1], 7, true}},
      {"value", [](SICABParamSet& s, const SWCharString& n) { K::Set(s, n, K::v[2]); }, F{v[2], v[1], 7, true}},
      {"bad", [](SICABParamSet& s, const SWCharString& n) { K::Set(s, n, K::v[3], 9); }, F{v[0], v[3], 9, true}},
      {"all", [](SICABParamSet& s, const SWCharString& n) { K::Set(s, n, K::v[2], K::v[3], 9); },
       F{v[2], v[3], 9, true}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.form);
    NestedSet existing(u"set", SIConfigHelper::NESTED_SET);
    auto& param = K::Set(existing, SWCharString(u"p"), v[0], v[1], 7);
    // Set to true, unlike the false seen on new parameters, so a form that resets the flag is
    // noticed.
    param.setNeedsRestartToChange(true);
    change.apply(existing, u"p");
    // The same address proves that the form changed the parameter in place. The name-only form
    // does the lookup because it alters nothing before the fields are compared.
    EXPECT_EQ(&K::Set(existing, SWCharString(u"p")), &param);
    EXPECT_EQ(PublishedFields<typename K::T>(existing, u"p"), change.expected);
  }
}

TEST(SICABParamSet, FourFormsOnNewAndExistingParameters) {
  {
    SCOPED_TRACE("long");
    CheckForms<LongKind>();
  }
  {
    SCOPED_TRACE("double");
    CheckForms<DoubleKind>();
  }
  {
    SCOPED_TRACE("string");
    CheckForms<StringKind>();
  }
}

TEST(SICABParamSet, NameOfAnotherKindIsIncompatible) {
  NestedSet set(u"set", SIConfigHelper::NESTED_SET);
  // The form that creates a parameter fixes its kind, even when no value is given, so "n" already
  // refuses the double, string and set forms.
  set.setLongParam(u"n");
  set.setParamSetParam(u"s");
  EXPECT_THROW(set.setDoubleParam(u"n"), SICIncompatibleTypeException);
  EXPECT_THROW(set.setStringParam(u"n", u"x"), SICIncompatibleTypeException);
  EXPECT_THROW(set.setParamSetParam(u"n"), SICIncompatibleTypeException);
  EXPECT_THROW(set.setLongParam(u"s", 1), SICIncompatibleTypeException);
  EXPECT_NO_THROW(set.setDoubleParam(u"N")) << "names compare exactly";
}

TEST(SICABParam, WritesOnlyWhatItHolds) {
  NestedSet set(u"set", SIConfigHelper::NESTED_SET);
  // No value is given, so the expected text has no SI_VALUE for this parameter, only the error
  // bag.
  set.setLongParam(u"bad", 5, 3);
  SICABParamSetParam& nested = set.setParamSetParam(u"nested");
  // This flag does not appear in the expected text: a parameter holding a set writes no
  // SI_REQUIRES_RESTART. The flag of "dir" inside it is written.
  nested.setNeedsRestartToChange(true);
  nested.getValue().setStringParam(u"dir", u"/tmp").setNeedsRestartToChange(true);
  EXPECT_EQ(Describe(*Published(set)),
            "SI_TOTAL=2 "
            "1={SI_NAME='bad' SI_ERROR_DESCRIPTION={SI_BAD_VALUE=5 SI_ERROR_ID=3} SI_REQUIRES_RESTART=false} "
            "2={SI_NAME='nested' SI_VALUE={SI_TOTAL=1 1={SI_NAME='dir' SI_VALUE='/tmp' SI_REQUIRES_RESTART=true}}}");
}

TEST(SICABParam, ErrorIdZeroClearsAnEarlierErrorBag) {
  NestedSet set(u"set", SIConfigHelper::NESTED_SET);
  auto& param = set.setStringParam(u"p", u"good", u"bad", 4);
  BagPtr bag = Published(set);
  // Makes sure there is an error bag to clear; otherwise the final comparison could pass without
  // testing anything.
  ASSERT_TRUE(bag->GetPropBag(Element(1))->GetPropBag(layout::kErrorDescription));
  // Error id 0 means no error, so the bad value passed with it is not published either.
  param.setErrorInfo(u"ignored", 0);
  // Writes into the same bag again, on top of the first result. A new bag would not show whether
  // the old error description is removed.
  ASSERT_TRUE(set.toPropertyBag(*bag));
  EXPECT_EQ(Describe(*bag), "SI_TOTAL=1 1={SI_NAME='p' SI_VALUE='good' SI_REQUIRES_RESTART=false}");
}

// A last good set: "v" with value, error and restart flag, "e" with an
// error only, "s" a set, "u" of a kind the family does not model.
BagPtr LastGoodSet() {
  // "e" has no value, so its kind comes from the bad value, a string. "u" holds a boolean, for
  // which the copy below throws.
  return MakeList({
      MakeBag({{layout::kName, u"v"},
               {layout::kValue, 4},
               {layout::kRequiresRestart, true},
               {layout::kErrorDescription, MakeBag({{layout::kBadValue, 6}, {layout::kErrorId, 2}})}}),
      MakeBag({{layout::kName, u"e"},
               {layout::kRequiresRestart, false},
               {layout::kErrorDescription, MakeBag({{layout::kBadValue, u"x"}, {layout::kErrorId, 3}})}}),
      MakeBag({{layout::kName, u"s"}, {layout::kValue, MakeList({})}}),
      MakeBag({{layout::kName, u"u"}, {layout::kValue, true}}),
  });
}

TEST(SICABParamSet, CopiesFromTheLastGoodSet) {
  auto lastGood = ReadBack(LastGoodSet());
  NestedSet set(u"set", SIConfigHelper::NESTED_SET);
  CSmartRefCountPtr<SICABParam> v = set.setParam(lastGood->getParam(u"v"));
  ASSERT_TRUE(v && v->isLong());
  EXPECT_EQ(set.setParam(lastGood->getParam(u"e"))->getErrorId(), 3);
  // A null source gives a null result here, whereas the overload for desired parameters throws
  // SICNotFoundException.
  EXPECT_FALSE(set.setParam(CSmartRefCountPtr<SICARParam>()));
  EXPECT_THROW(set.setParam(lastGood->getParam(u"s")), SICIncompatibleTypeException);
  EXPECT_THROW(set.setParam(lastGood->getParam(u"u")), SICIncompatibleTypeException);
  // The kinds must match on copying too: "d" exists as a double, and the source offers the integer
  // 1, which is not converted.
  set.setDoubleParam(u"d");
  EXPECT_THROW(
      set.setParam(ReadBack(MakeList({MakeBag({{layout::kName, u"d"}, {layout::kValue, 1}})}))->getParam(u"d")),
      SICIncompatibleTypeException);

  auto published = ReadBack(Published(set));
  EXPECT_EQ(FieldsOf<int32_t>(*published, u"v"), (Fields<int32_t>{4, 6, 2, true}));
  EXPECT_EQ(FieldsOf<SWCharString>(*published, u"e"), (Fields<SWCharString>{{}, SWCharString(u"x"), 3, false}));
}

TEST(SICABParamSet, RestartRuleKeepsAValueThatNeedsARestart) {
  // The source offers 9 with the restart flag off, so a copy is recognised by both fields
  // changing.
  auto lastGood =
      ReadBack(MakeList({MakeBag({{layout::kName, u"p"}, {layout::kValue, 9}, {layout::kRequiresRestart, false}})}));
  struct Case {
    const char* existing;
    bool hasValue, restart;
    Fields<int32_t> expected;
    bool warned;
  };
  // The existing parameter is kept only if it has a value and also needs a restart: the first case
  // stays at 1 with its flag on and logs a warning. When either condition is missing, 9 and the
  // source's flag replace what was there, without a warning.
  const Case cases[] = {
      {"value, needs restart", true, true, {1, {}, 0, true}, true},
      {"value, no restart", true, false, {9, {}, 0, false}, false},
      {"no value, needs restart", false, true, {9, {}, 0, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    NestedSet set(u"set", SIConfigHelper::NESTED_SET);
    auto& existing = c.hasValue ? set.setLongParam(u"p", 1) : set.setLongParam(u"p");
    existing.setNeedsRestartToChange(c.restart);
    // Starts after the parameter is set up, so the traces searched below come from the copy and
    // the publishing.
    SLogCapture capture;
    // The existing parameter is returned even when the copy was declined, so the result alone does
    // not tell whether the value was taken.
    EXPECT_EQ(set.setParam(lastGood->getParam(u"p")).get(), &existing);
    EXPECT_EQ(PublishedFields<int32_t>(set, u"p"), c.expected);
    bool warned = false;
    for (const auto& trace : capture.Traces())
      warned |=
          trace.level == 0 && trace.text.find(u"previously set parameter p, which is marked") != SWCharString::npos;
    EXPECT_EQ(warned, c.warned);
  }
}

TEST(SICABParamSet, CopiesFromTheDesiredSet) {
  // "d" has only a default value and "u" has neither value nor default. The first can be copied;
  // the second has no usable kind and is refused.
  auto desired = DesiredSet(MakeList(
      {MakeBag({{layout::kName, u"l"}, {layout::kValue, 3}}), MakeBag({{layout::kName, u"s"}, {layout::kValue, u"a"}}),
       MakeBag({{layout::kName, u"d"}, {layout::kDefaultValue, 2.5}}),
       MakeBag({{layout::kName, u"set"}, {layout::kValue, MakeList({})}}), MakeBag({{layout::kName, u"u"}})}));
  NestedSet set(u"set", SIConfigHelper::NESTED_SET);
  set.setLongParam(u"l", 1).setNeedsRestartToChange(true);  // the restart rule does not apply here
  // With both flags false, 3 becomes the value and the error id 5 is dropped: the published error
  // id is 0. The restart flag set above is overwritten with false.
  set.setParam(desired->getParam(u"l"), false, false, 5);
  // With both flags true, the desired text is recorded as the bad value with error 8, and no value
  // is published.
  set.setParam(desired->getParam(u"s"), true, true, 8);
  set.setParam(desired->getParam(u"d"), true, true, 8);  // no value: only the flag is recorded
  EXPECT_THROW(set.setParam(CSmartRefCountPtr<SICRParam>(), false, false, 0), SICNotFoundException);
  EXPECT_THROW(set.setParam(desired->getParam(u"set"), false, false, 0), SICIncompatibleTypeException);
  EXPECT_THROW(set.setParam(desired->getParam(u"u"), false, false, 0), SICIncompatibleTypeException);

  auto published = ReadBack(Published(set));
  EXPECT_EQ(FieldsOf<int32_t>(*published, u"l"), (Fields<int32_t>{3, {}, 0, false}));
  EXPECT_EQ(FieldsOf<SWCharString>(*published, u"s"), (Fields<SWCharString>{{}, SWCharString(u"a"), 8, true}));
  // The default 2.5 is not taken over as a value or as a bad value.
  EXPECT_TRUE(published->getParam(u"d")->isUnknownType()) << "neither a value nor an error bag";
  EXPECT_TRUE(published->getParam(u"d")->getRequiresRestart());
}

class SIConfigActualBuilderTest : public ::testing::Test {
 protected:
  // The builders address sets by name, but the edge array stores ids. These maps supply the
  // translation, with separate entries for services and containers.
  SIConfigActualBuilderTest() {
    maps.AddService(77, u"A");
    maps.AddService(78, u"B");
    maps.AddContainer(90, u"C");
  }
  CSmartRefCountPtr<Zeplibhelper400::SICARParamSet> ServiceSet(const BagPtr& edges, int32_t id) {
    // Only service edges are supplied, so the container side is null. The set comes back in a
    // counted pointer, which keeps it alive after the local reader is gone.
    auto reader = Dunlib400::MakeRefCounted<ReaderWithMaps<SIConfigActualReader>>(edges, nullptr, maps);
    return reader->getServiceParams(id);
  }
  FakeConfigMaps maps;
};

TEST_F(SIConfigActualBuilderTest, WritesTheSidesSetsInOrder) {
  StackSIConfigActualBuilder builder(maps, SIConfigHelper::SERVICE_EDGE);
  // B comes first although its id is higher and its name sorts later, so the expected text shows
  // that sets are written in the order of their first use.
  builder.setParamSet(u"B").setLongParam(u"n", 2);
  builder.setParamSet(u"A").setStringParam(u"s", u"x");
  // Asking again for a known name finds the existing set, which is why the count below stays at
  // two.
  EXPECT_EQ(&builder.setParamSet(u"B"), &builder.setParamSet(u"B"));
  EXPECT_EQ(builder.numParamSets(), 2u);
  EXPECT_EQ(builder.setParamSet(u"A").getEdgeType(), SIConfigHelper::SERVICE_EDGE);
  NestedSet scratch(u"x", SIConfigHelper::SERVICE_EDGE);
  // A set inside a parameter has the type NESTED_SET, whatever the type of the set around it.
  EXPECT_EQ(scratch.setParamSetParam(u"n").getValue().getEdgeType(), SIConfigHelper::NESTED_SET);
  BagPtr edges(new CWireObject());
  ASSERT_TRUE(builder.toPropertyBag(*edges));
  EXPECT_EQ(
      Describe(*edges),
      "SI_TOTAL=2 1={SI_ID=78 SI_CONFIG_ACTUAL={SI_TOTAL=1 1={SI_NAME='n' SI_VALUE=2 SI_REQUIRES_RESTART=false}}} "
      "2={SI_ID=77 SI_CONFIG_ACTUAL={SI_TOTAL=1 1={SI_NAME='s' SI_VALUE='x' SI_REQUIRES_RESTART=false}}}");
  EXPECT_EQ(FieldsOf<int32_t>(*ServiceSet(edges, 78), u"n"), (Fields<int32_t>{2, {}, 0, false}));

  StackSIConfigActualBuilder container(maps, SIConfigHelper::CONTAINER_EDGE);
  container.setParamSet(u"C").setDoubleParam(u"d", 0.5, 7.5, 1);
  BagPtr containerEdges(new CWireObject());
  ASSERT_TRUE(container.toPropertyBag(*containerEdges));
  // The id 90 is registered only as a container, so it shows that the edge type selects which map
  // is used.
  EXPECT_EQ(layout::ReadLong(*containerEdges->GetPropBag(Element(1)), layout::kId), 90);
}

TEST_F(SIConfigActualBuilderTest, UnknownSetEndsTheWriteWithoutATotal) {
  StackSIConfigActualBuilder builder(maps, SIConfigHelper::SERVICE_EDGE);
  builder.setParamSet(u"A").setLongParam(u"n", 1);
  // "X" is in no map and stands between two known sets. A is already written when the lookup
  // fails, B is not reached, and SI_TOTAL is missing because the write ends early. A caller that
  // gets false therefore holds a partly filled bag.
  builder.setParamSet(u"X").setLongParam(u"n", 2);
  builder.setParamSet(u"B").setLongParam(u"n", 3);
  BagPtr edges(new CWireObject());
  EXPECT_FALSE(builder.toPropertyBag(*edges));
  EXPECT_EQ(Describe(*edges),
            "1={SI_ID=77 SI_CONFIG_ACTUAL={SI_TOTAL=1 1={SI_NAME='n' SI_VALUE=1 SI_REQUIRES_RESTART=false}}}");

  // A builder of no side knows no set; with none it writes an empty array.
  StackSIConfigActualBuilder nested(maps, SIConfigHelper::NESTED_SET);
  BagPtr empty(new CWireObject());
  EXPECT_TRUE(nested.toPropertyBag(*empty));
  EXPECT_EQ(Describe(*empty), "SI_TOTAL=0");
  // Adding the set succeeds under any name; the failure comes only when the write looks for its
  // id.
  nested.setParamSet(u"A");
  EXPECT_FALSE(nested.toPropertyBag(*empty));
}

}  // namespace
