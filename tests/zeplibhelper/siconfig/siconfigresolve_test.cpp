// Parameter resolution: every combination of desired, last good and
// default value, accepted or rejected, for the three kinds; validators that
// adjust; kinds that do not match; path parameters; threads resolving into
// one actual set.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <zeplibhelper/sicabparam.h>
#include <zeplibhelper/siconfigexception.h>
#include <zeplibhelper/siconfighelper.h>
#include <zeplibhelper/siconfigparamsetunion.h>

#include "actualfields.h"
#include "configbags.h"

namespace {

using namespace configtest;
using Zeplibhelper400::SICABParamSetParam;
using Zeplibhelper400::SICIncompatibleTypeException;
using Zeplibhelper400::SIConfigParamSetUnion;
namespace SIConfigHelper = Zeplibhelper400::SIConfigHelper;

using NestedSet = SICABParamSetParam::StackSICABParamSet;

// Per kind: an accepted and a rejected value for each source. The judge
// rejects the desired one with 5, the last good one with 7, the default
// with 9, and accepts everything else.
struct LongKind {
  using T = int32_t;
  // Both arrays are indexed by Src. sentinel has two uses: the value the output holds before a
  // call, so an untouched output shows, and an object whose address serves as the validator
  // context.
  static inline const T ok[3] = {10, 20, 30}, bad[3] = {11, 21, 31}, sentinel = -1;
};
struct DoubleKind {
  using T = double;
  // Judge compares with ==, which works here because these fractions are exact in binary and reach
  // the validator unrounded.
  static inline const T ok[3] = {1.5, 2.5, 3.5}, bad[3] = {1.25, 2.25, 3.25}, sentinel = -1;
};
struct StringKind {
  using T = SWCharString;
  static inline const T ok[3] = {u"d", u"l", u"f"}, bad[3] = {u"d!", u"l!", u"f!"}, sentinel = u"?";
};

// The reference parameter has the signature validators need to adjust a candidate, but this one
// leaves it alone. The loop index is the Src of the value, so a long candidate of 21 matches
// bad[1] and returns 5 + 2 * 1 = 7.
template <class K>
int32_t Judge(typename K::T& candidate, void* context) {
  // Checks on each call that the context pointer given to GetParam reaches the validator
  // unchanged.
  EXPECT_EQ(context, &K::sentinel);
  for (int source = 0; source < 3; ++source)
    if (candidate == K::bad[source]) return 5 + 2 * source;
  return 0;
}

// Builds a parameter set with a single entry, in the name and value layout that both DesiredSet
// and ReadBack take as input.
BagPtr SetWith(const SWCharString& name, const Prop::Value& value) {
  return MakeList({MakeBag({{layout::kName, name.c_str()}, {layout::kValue, value}})});
}

template <class T>
Prop::Value PropValue(const T& value) {
  if constexpr (std::is_same_v<T, SWCharString>)
    return value.c_str();
  else
    return value;
}

// The numeric order matters: CheckResolution uses these values as indexes into its names array.
enum S { No, Ok, Bad };
// Desired, LastGood and Default index ok and bad, and they also give the error code. None is -1,
// so it has to be tested for before any indexing.
enum Src { None = -1, Desired = 0, LastGood = 1, Default = 2 };

// A GetParam of kind K, with or without a default.
template <class K>
bool Get(const SIConfigParamSetUnion& params, NestedSet& actual, S defaultValue, typename K::T& value) {
  // The context parameter is a plain void pointer, hence the cast. The constant is never written
  // through it, as Judge only compares the address.
  void* context = const_cast<typename K::T*>(&K::sentinel);
  // Leaving out the default selects a different overload, so the No rows cover the call without a
  // default rather than one with some neutral value.
  if (defaultValue == No) return SIConfigHelper::GetParam(u"p", params, actual, &Judge<K>, true, context, value);
  const typename K::T& given = defaultValue == Ok ? K::ok[Default] : K::bad[Default];
  return SIConfigHelper::GetParam(u"p", params, actual, &Judge<K>, true, given, context, value);
}

// chosen is the source whose value must come out, and bad is the source whose rejected value and
// code must stay in the record. bad is never Default in the table: a rejected default leaves no
// trace of its own.
struct Row {
  S desired, lastGood, defaultValue;
  bool result;
  Src chosen, bad;
  // False means the actual set must stay empty. That is so when nothing is chosen and there was no
  // last good value either, as in {Bad, No, Bad}; with a rejected last good value, as in {Bad,
  // Bad, Bad}, an entry without a value is expected.
  bool recorded;
};

// clang-format off
const Row kRows[] = {
    {Ok, No, No, true, Desired, None, true},   {Ok, No, Ok, true, Desired, None, true},
    {Ok, No, Bad, true, Desired, None, true},  {Ok, Ok, No, true, Desired, None, true},
    {Ok, Ok, Ok, true, Desired, None, true},   {Ok, Ok, Bad, true, Desired, None, true},
    {Ok, Bad, No, true, Desired, None, true},  {Ok, Bad, Ok, true, Desired, None, true},
    {Ok, Bad, Bad, true, Desired, None, true},
    {Bad, No, No, false, None, None, false},   {Bad, No, Ok, true, Default, Desired, true},
    {Bad, No, Bad, false, None, None, false},  {Bad, Ok, No, true, LastGood, Desired, true},
    {Bad, Ok, Ok, true, LastGood, Desired, true}, {Bad, Ok, Bad, true, LastGood, Desired, true},
    {Bad, Bad, No, false, None, Desired, true},   {Bad, Bad, Ok, true, Default, Desired, true},
    {Bad, Bad, Bad, false, None, Desired, true},
    {No, No, No, false, None, None, false},    {No, No, Ok, true, Default, None, true},
    {No, No, Bad, false, None, None, false},   {No, Ok, No, true, LastGood, None, true},
    {No, Ok, Ok, true, LastGood, None, true},  {No, Ok, Bad, true, LastGood, None, true},
    {No, Bad, No, false, None, LastGood, true},   {No, Bad, Ok, true, Default, LastGood, true},
    {No, Bad, Bad, false, None, LastGood, true},
};
// clang-format on

template <class K>
void CheckResolution() {
  using T = typename K::T;
  const char* names[] = {"absent", "accepted", "rejected"};
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string("desired ") + names[row.desired] + ", last good " + names[row.lastGood] + ", default " +
                 names[row.defaultValue]);
    // A missing source is an empty set here, not a null one. Null sets are covered by
    // NullValidatorAcceptsInTurn.
    auto side = [](S s, Src source) {
      return s == No ? MakeList({}) : SetWith(u"p", PropValue(s == Ok ? K::ok[source] : K::bad[source]));
    };
    const SIConfigParamSetUnion params(DesiredSet(side(row.desired, Desired)), ReadBack(side(row.lastGood, LastGood)));
    // Each row needs a fresh actual set, because an entry left by an earlier row would survive
    // into rows that expect nothing to be recorded.
    NestedSet actual(u"set", SIConfigHelper::NESTED_SET);
    T value = K::sentinel;
    EXPECT_EQ(Get<K>(params, actual, row.defaultValue, value), row.result);
    // A failed resolution must leave the caller's variable as it was, so the sentinel is expected
    // back.
    EXPECT_EQ(value, row.chosen == None ? K::sentinel : K::ok[row.chosen]);
    if (!row.recorded) {
      EXPECT_EQ(Describe(*Published(actual)), "SI_TOTAL=0");
      continue;
    }
    // For the long row {Bad, Ok, No} this becomes value 20, bad value 11 and code 5 + 2 * 0 = 5.
    // The closing true is the flag that Get passes on each call.
    Fields<T> expected{{}, {}, row.bad == None ? 0 : 5 + 2 * row.bad, true};
    if (row.chosen != None) expected.value = K::ok[row.chosen];
    if (row.bad != None) expected.badValue = K::bad[row.bad];
    EXPECT_EQ(PublishedFields<T>(actual, u"p"), expected);
  }
}

TEST(SIConfigHelperGetParam, EveryCombinationOfSources) {
  {
    // The row traces read the same for all three kinds, so this outer trace tells which kind
    // failed.
    SCOPED_TRACE("long");
    CheckResolution<LongKind>();
  }
  {
    SCOPED_TRACE("double");
    CheckResolution<DoubleKind>();
  }
  {
    SCOPED_TRACE("string");
    CheckResolution<StringKind>();
  }
}

// These three validators accept everything but change the candidate through the reference, which
// shows whether the caller gets the value before or after validation.
int32_t AddOne(int32_t& candidate, void*) {
  ++candidate;
  return 0;
}
int32_t Halve(double& candidate, void*) {
  candidate /= 2;
  return 0;
}
int32_t Exclaim(SWCharString& candidate, void*) {
  candidate += u"!";
  return 0;
}

TEST(SIConfigHelperGetParam, AdjustedCandidates) {
  const SIConfigParamSetUnion none(DesiredSet(MakeList({})), nullptr);
  const SIConfigParamSetUnion desired(DesiredSet(SetWith(u"p", 3)), nullptr);
  NestedSet actual(u"set", SIConfigHelper::NESTED_SET);
  int32_t n = 0;
  EXPECT_TRUE(SIConfigHelper::GetParam(u"p", desired, actual, AddOne, false, nullptr, n));
  EXPECT_EQ(n, 4) << "a desired value is chosen as adjusted";

  // The string default is chosen as adjusted, the long and double defaults as given.
  EXPECT_TRUE(SIConfigHelper::GetParam(u"l", none, actual, AddOne, false, 5, nullptr, n));
  // AddOne would have made this 6, so 5 shows that the validator's change to a long default is
  // dropped. Likewise Halve would have turned 5.0 into 2.5 below.
  EXPECT_EQ(n, 5);
  double d = 0;
  EXPECT_TRUE(SIConfigHelper::GetParam(u"d", none, actual, Halve, false, 5.0, nullptr, d));
  EXPECT_EQ(d, 5.0);
  SWCharString s;
  EXPECT_TRUE(SIConfigHelper::GetParam(u"s", none, actual, Exclaim, false, SWCharString(u"x"), nullptr, s));
  EXPECT_EQ(s, u"x!");
  // The published entries must agree with what the caller received: unadjusted for the two
  // numbers, adjusted for the string.
  EXPECT_EQ(PublishedFields<int32_t>(actual, u"l")->value, 5);
  EXPECT_EQ(PublishedFields<double>(actual, u"d")->value, 5.0);
  EXPECT_EQ(PublishedFields<SWCharString>(actual, u"s")->value, SWCharString(u"x!"));
}

TEST(SIConfigHelperGetParam, NullValidatorAcceptsInTurn) {
  // The three unions drop one source at a time, so the same call has to fall back from 1 to 2 to
  // 3. Null sets count as having no values.
  const SIConfigParamSetUnion both(DesiredSet(SetWith(u"p", 1)), ReadBack(SetWith(u"p", 2)));
  const SIConfigParamSetUnion lastGood(DesiredSet(MakeList({})), ReadBack(SetWith(u"p", 2)));
  const SIConfigParamSetUnion none(nullptr, nullptr);
  NestedSet actual(u"set", SIConfigHelper::NESTED_SET);
  int32_t n = 0;
  EXPECT_TRUE(SIConfigHelper::GetParam(u"p", both, actual, nullptr, false, 3, nullptr, n));
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(SIConfigHelper::GetParam(u"p", lastGood, actual, nullptr, false, 3, nullptr, n));
  EXPECT_EQ(n, 2);
  // The shared actual set still holds 2 from the call before. The default 3 must win all the same,
  // since an earlier entry in the actual set is not a source.
  EXPECT_TRUE(SIConfigHelper::GetParam(u"p", none, actual, nullptr, false, 3, nullptr, n));
  EXPECT_EQ(n, 3);
}

TEST(SIConfigHelperGetParam, OtherKindsAndEarlierValues) {
  // A desired parameter of another kind counts as absent.
  const SIConfigParamSetUnion params(DesiredSet(SetWith(u"p", u"text")), ReadBack(SetWith(u"p", 2)));
  NestedSet actual(u"set", SIConfigHelper::NESTED_SET);
  int32_t n = 0;
  EXPECT_TRUE(SIConfigHelper::GetParam(u"p", params, actual, nullptr, false, nullptr, n));
  // This call also leaves p in the actual set as a long, which the next check depends on.
  EXPECT_EQ(n, 2);

  // The actual set holding the name as another kind.
  SWCharString s;
  // The desired text now matches the requested kind, so the clash is only with the long already
  // recorded in the actual set. It is raised as an exception, not as a false result.
  EXPECT_THROW(SIConfigHelper::GetParam(u"p", params, actual, nullptr, false, nullptr, s),
               SICIncompatibleTypeException);

  // Nothing usable but a last good value: the parameter keeps the value it
  // had in the set being built, and an earlier error gives way to the new one.
  NestedSet built(u"set", SIConfigHelper::NESTED_SET);
  built.setLongParam(u"p", 42, 1, 3);
  const SIConfigParamSetUnion rejected(nullptr, ReadBack(SetWith(u"p", LongKind::bad[LastGood])));
  void* context = const_cast<int32_t*>(&LongKind::sentinel);
  EXPECT_FALSE(SIConfigHelper::GetParam(u"p", rejected, built, &Judge<LongKind>, false, context, n));
  // The call fails, yet the entry changes: 42 stays as the value, while 21 and code 7 from the
  // rejected last good value replace the earlier error.
  EXPECT_EQ(PublishedFields<int32_t>(built, u"p"), (Fields<int32_t>{42, LongKind::bad[LastGood], 7, false}));

  // An accepted value clears it.
  const SIConfigParamSetUnion accepted(DesiredSet(SetWith(u"p", 5)), nullptr);
  EXPECT_TRUE(SIConfigHelper::GetParam(u"p", accepted, built, nullptr, false, nullptr, n));
  EXPECT_EQ(PublishedFields<int32_t>(built, u"p"), (Fields<int32_t>{5, {}, 0, false}));
}

// Rejects what holds "bad"; appends "/" to what it accepts.
int32_t CheckPath(SWCharString& candidate, void* seen) {
  // Noted before the verdict, so rejected candidates are listed too. The context must point to a
  // vector of SWCharString.
  static_cast<std::vector<SWCharString>*>(seen)->push_back(candidate);
  if (candidate.find(u"bad") != SWCharString::npos) return 3;
  // The slash marks the adjusted text: it must appear in the value handed to the caller but not in
  // the recorded one.
  candidate += u"/";
  return 0;
}

TEST(SIConfigHelperGetPathParam, RecordsPlaceholdersAndHandsOnExpandedNativePaths) {
  const SIConfigHelper::PlaceholderMap map{{u"ROOT", u"/opt/app"}};
  // seen lists the candidates in the order the validator gets them, value is the caller's result,
  // and recorded is the entry in the actual set. A null desired or lastGood stands for an absent
  // source.
  struct Case {
    const char* what;
    const char16_t* desired;
    const char16_t* lastGood;
    bool withDefault;
    std::vector<const char*> seen;
    const char* value;
    Fields<SWCharString> recorded;
  };
  const Case cases[] = {
      {"desired",
       u"%ROOT%\\bin",
       nullptr,
       false,
       {"/opt/app/bin"},
       "/opt/app/bin/",
       {SWCharString(u"%ROOT%\\bin"), {}, 0, true}},
      {"last good",
       u"%ROOT%\\bad",
       u"%ROOT%/lg",
       false,
       {"/opt/app/bad", "/opt/app/lg"},
       "/opt/app/lg/",
       {SWCharString(u"%ROOT%/lg"), SWCharString(u"%ROOT%\\bad"), 3, true}},
      {"default",
       nullptr,
       nullptr,
       true,
       {"/opt/app/def"},
       "/opt/app/def/",
       {SWCharString(u"%ROOT%\\def"), {}, 0, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SIConfigParamSetUnion params(DesiredSet(c.desired ? SetWith(u"p", c.desired) : MakeList({})),
                                       ReadBack(c.lastGood ? SetWith(u"p", c.lastGood) : MakeList({})));
    NestedSet actual(u"set", SIConfigHelper::NESTED_SET);
    std::vector<SWCharString> seen;
    SWCharString value;
    EXPECT_TRUE(c.withDefault ? SIConfigHelper::GetPathParam(u"p", params, actual, map, CheckPath, true,
                                                             SWCharString(u"%ROOT%\\def"), &seen, value)
                              : SIConfigHelper::GetPathParam(u"p", params, actual, map, CheckPath, true, &seen, value));
    std::vector<std::string> seenText;
    for (const SWCharString& text : seen) seenText.push_back(ZepTest::Narrow(text));
    // Checks both order and count. In the last good case the validator first gets /opt/app/bad,
    // rejects it with 3, and only then gets /opt/app/lg.
    EXPECT_EQ(seenText, std::vector<std::string>(c.seen.begin(), c.seen.end()));
    EXPECT_EQ(ZepTest::Narrow(value), c.value);
    // Values and rejected values are recorded as configured, with %ROOT% and backslashes intact,
    // so the record does not depend on the placeholder map.
    EXPECT_EQ(PublishedFields<SWCharString>(actual, u"p"), c.recorded);
  }
}

TEST(SIConfigHelperGetParam, ThreadsResolveIntoOneActualSet) {
  constexpr int kThreads = 4;
  constexpr int kNames = 40;
  // This set is the only one the threads share. Each thread has its own sources and its own names,
  // such as t2.17, so the threads contend for the set but never for an entry.
  NestedSet actual(u"set", SIConfigHelper::NESTED_SET);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs. actual
    // may be captured by reference because it outlives the join below.
    threads.emplace_back([&actual, t] {
      std::vector<BagPtr> desired, lastGood;
      for (int i = 0; i < kNames; ++i) {
        const SWCharString name = ZepTest::Wide("t" + std::to_string(t) + "." + std::to_string(i));
        desired.push_back(MakeBag({{layout::kName, name.c_str()}, {layout::kValue, i}}));
        lastGood.push_back(MakeBag({{layout::kName, name.c_str()}, {layout::kValue, -i}}));
      }
      BagPtr desiredSet = MakeList({}), lastGoodSet = MakeList({});
      for (int i = 0; i < kNames; ++i) {
        Put(*desiredSet, {Element(i + 1), desired[static_cast<std::size_t>(i)]});
        Put(*lastGoodSet, {Element(i + 1), lastGood[static_cast<std::size_t>(i)]});
      }
      // The elements were put in one at a time, numbered from 1, so the total has to be set to
      // match them.
      Put(*desiredSet, {layout::kTotal, kNames});
      Put(*lastGoodSet, {layout::kTotal, kNames});
      const SIConfigParamSetUnion params(DesiredSet(desiredSet), ReadBack(lastGoodSet));
      for (int i = 0; i < kNames; ++i) {
        int32_t value = 0;
        const SWCharString name = ZepTest::Wide("t" + std::to_string(t) + "." + std::to_string(i));
        // Desired is i, last good is -i and the default is -1, so a mix-up of sources shows in the
        // value. The flag alternates with i, so a mix-up between neighbouring entries shows as
        // well.
        SIConfigHelper::GetParam(name, params, actual, nullptr, i % 2 == 0, -1, nullptr, value);
      }
    });
  }
  // All writers must have finished before the set is published and read.
  for (std::thread& thread : threads) thread.join();

  auto published = ReadBack(Published(actual));
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kNames; ++i) {
      const SWCharString name = ZepTest::Wide("t" + std::to_string(t) + "." + std::to_string(i));
      // A lost or mixed entry among the 160 shows here, and the name in the failing comparison
      // gives its thread and index.
      ASSERT_EQ(FieldsOf<int32_t>(*published, name), (Fields<int32_t>{i, {}, 0, i % 2 == 0}));
    }
  }
}

}  // namespace
