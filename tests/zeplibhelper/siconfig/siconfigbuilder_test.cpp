// Declaration builders: what a declaration writes, names reused for another
// kind, the merge into a set that already holds elements, the edge array of
// one side, and several threads filling one builder while it is written.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <zeplibhelper/sicbparam.h>
#include <zeplibhelper/siconfigbuilder.h>
#include <zeplibhelper/siconfigexception.h>
#include <zeplibhelper/siconfigreader.h>
#include <zeplibhelper/sicrparam.h>

#include "configbags.h"

namespace {

using namespace configtest;
using Dunlib400::MakeRefCounted;
using Dunlib400::SIArray;
using Zeplibhelper400::SICBLongParam;
using Zeplibhelper400::SICBParamSet;
using Zeplibhelper400::SICException;
using Zeplibhelper400::SICIncompatibleTypeException;
using Zeplibhelper400::SIConfigBuilder;
using Zeplibhelper400::SIConfigReader;
namespace SIConfigHelper = Zeplibhelper400::SIConfigHelper;

// The SI_CONFIG written for one set "S" (object id 7) declared by `declare`.
std::string Written(const std::function<void(SICBParamSet&)>& declare) {
  // Service 7 is the only one known, so the array gets a single edge and Element(1) is the one to
  // describe.
  FakeConfigMaps maps;
  maps.AddService(7, u"S");
  auto builder = MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);
  declare(builder->newParamSet(u"S"));
  BagPtr edges(new CWireObject());
  // This text equals no expected bag, so a failed write shows up in the caller's comparison.
  if (!builder->toPropertyBag(*edges)) return "write failed";
  return Describe(*edges->GetPropBag(Element(1))->GetPropBag(layout::kConfig));
}

// Each row compares the description of the whole set bag, so a property too many fails just like a
// missing one.
TEST(SICBParam, WritesWhatIsSetAndNothingElse) {
  const struct {
    const char* what;
    std::function<void(SICBParamSet&)> declare;
    const char* bag;
  } rows[] = {
      {"value only", [](SICBParamSet& s) { s.setLongParam(u"Port", 8); },
       "SI_TOTAL=1 1={SI_NAME='Port' SI_VALUE=8}"},
      {"long with everything",
       [](SICBParamSet& s) {
         // The second argument is the value and the third the default: 8 and 4 give SI_VALUE=8 and
         // SI_DEFAULT_VALUE=4. Ranges and valid values are numbered from 1 in the order of the
         // calls. Group 0 is written, because having been set counts and not being nonzero.
         SICBLongParam& p = s.setLongParam(u"Port", 8, 4);
         p.addRange(1, 64);
         p.addRange(100, 200);
         p.addValidValue(8);
         p.addValidValue(16);
         p.setOrder(2);
         p.setGroup(0);
       },
       "SI_TOTAL=1 1={SI_NAME='Port' SI_VALUE=8 SI_VALID_RANGES={SI_TOTAL=2 1={SI_MAX=64 SI_MIN=1} "
       "2={SI_MAX=200 SI_MIN=100}} SI_VALID_VALUES={SI_TOTAL=2 1=8 2=16} SI_GROUP=0 SI_ORDER=2 "
       "SI_DEFAULT_VALUE=4}"},
      {"double",
       [](SICBParamSet& s) {
         // The d after a number in the description marks a double, so a value stored as a long by
         // mistake would not match.
         auto& p = s.setDoubleParam(u"Ratio", 0.5, 0.25);
         p.addRange(-1.5, 1.5);
         p.addValidValue(0.5);
       },
       "SI_TOTAL=1 1={SI_NAME='Ratio' SI_VALUE=0.5d SI_VALID_RANGES={SI_TOTAL=1 1={SI_MAX=1.5d SI_MIN=-1.5d}} "
       "SI_VALID_VALUES={SI_TOTAL=1 1=0.5d} SI_DEFAULT_VALUE=0.25d}"},
      {"string: length limits as longs",
       [](SICBParamSet& s) {
         // The limits 1 and 260 go into the same SI_VALID_RANGES list that numeric ranges use,
         // without the d of a double or the quotes of a string.
         auto& p = s.setStringParam(u"Dir", u"/var", u"/tmp");
         p.addValidValue(u"/var");
         p.addStringLengthLimits(1, 260);
       },
       "SI_TOTAL=1 1={SI_NAME='Dir' SI_VALUE='/var' SI_VALID_RANGES={SI_TOTAL=1 1={SI_MAX=260 SI_MIN=1}} "
       "SI_VALID_VALUES={SI_TOTAL=1 1='/var'} SI_DEFAULT_VALUE='/tmp'}"},
      {"final, not overridden",
       [](SICBParamSet& s) {
         // A flag set to false leaves no property. This row and the next set the two flags the
         // opposite way round, so mixing them up would fail both.
         auto& p = s.setLongParam(u"F", 1);
         p.setFinal(true);
         p.setOverridden(false);
       },
       "SI_TOTAL=1 1={SI_NAME='F' SI_VALUE=1 SI_FINAL=true}"},
      {"overridden, not final",
       [](SICBParamSet& s) {
         auto& p = s.setLongParam(u"O", 1);
         p.setOverridden(true);
         p.setFinal(false);
       },
       "SI_TOTAL=1 1={SI_NAME='O' SI_VALUE=1 SI_OVERRIDDEN=true}"},
      {"empty texts are not written",
       [](SICBParamSet& s) {
         // An empty value is still written as SI_VALUE=''; only the empty description is left out.
         auto& p = s.setStringParam(u"T", u"");
         p.setDescription(u"");
         p.setDisplayName(u"Shown");
       },
       "SI_TOTAL=1 1={SI_NAME='T' SI_VALUE='' SI_DISPLAY_NAME='Shown'}"},
      {"description",
       [](SICBParamSet& s) { s.setLongParam(u"D", 1).setDescription(u"About it"); },
       "SI_TOTAL=1 1={SI_DESCRIPTION='About it' SI_NAME='D' SI_VALUE=1}"},
      {"nested set", [](SICBParamSet& s) { s.setParamSetParam(u"Pool").getValue().setLongParam(u"Size", 4); },
       "SI_TOTAL=1 1={SI_NAME='Pool' SI_VALUE={SI_TOTAL=1 1={SI_NAME='Size' SI_VALUE=4}}}"},
      {"empty nested set", [](SICBParamSet& s) { s.setParamSetParam(u"Pool"); },
       "SI_TOTAL=1 1={SI_NAME='Pool' SI_VALUE={SI_TOTAL=0}}"},
      {"no parameters", [](SICBParamSet&) {}, "SI_TOTAL=0"},
      {"creation order", [](SICBParamSet& s) {
         // The names are declared against the alphabet, so sorting them would swap elements 1 and
         // 2.
         s.setLongParam(u"b", 2);
         s.setLongParam(u"a", 1);
       },
       "SI_TOTAL=2 1={SI_NAME='b' SI_VALUE=2} 2={SI_NAME='a' SI_VALUE=1}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Written(row.declare), row.bag);
  }
}

// References returned by the builder are compared by address, which shows whether a call found an
// object or made a new one.
TEST(SICBParamSet, FindsOrCreatesByExactNameAndKind) {
  FakeConfigMaps maps;
  auto builder = MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);
  SICBParamSet& set = builder->newParamSet(u"S");
  EXPECT_EQ(&builder->newParamSet(u"S"), &set);
  // Set names differ by case, so "S" and "s" are two sets.
  EXPECT_NE(&builder->newParamSet(u"s"), &set);
  EXPECT_EQ(builder->numParamSets(), 2u);

  SICBLongParam& first = set.setLongParam(u"P", 1);
  EXPECT_FALSE(first.hasDefaultValue());
  // The second call finds the parameter made by the first, replaces its value 1 by 2 and adds the
  // default 3 that it lacked.
  SICBLongParam& again = set.setLongParam(u"P", 2, 3);
  EXPECT_EQ(&first, &again);
  int32_t value = 0, defaultValue = 0;
  EXPECT_TRUE(again.getValue(value) && again.getDefaultValue(defaultValue));
  EXPECT_EQ(value, 2);
  EXPECT_EQ(defaultValue, 3);
  EXPECT_TRUE(again.hasValidValue() && again.hasDefaultValue());

  // A name keeps the kind it was first declared with. The string case expects SICException, so a
  // caller may also catch that type.
  EXPECT_THROW(set.setDoubleParam(u"P", 1.0), SICIncompatibleTypeException);
  EXPECT_THROW(set.setStringParam(u"P", u"x"), SICException);
  EXPECT_THROW(set.setParamSetParam(u"P"), SICIncompatibleTypeException);
  // The same rule the other way round: a name taken by a nested set cannot become a long.
  set.setParamSetParam(u"Q");
  EXPECT_THROW(set.setLongParam(u"Q", 1), SICIncompatibleTypeException);
  EXPECT_NO_THROW(set.setDoubleParam(u"p", 1.0));

  // Without a default the getter returns false and leaves the caller's variable alone, so the -1
  // must survive.
  double noDefault = -1;
  EXPECT_FALSE(set.setDoubleParam(u"p", 2.0).getDefaultValue(noDefault));
  EXPECT_EQ(noDefault, -1);
}

// The set bag already holds A (once a string) and B, and a stale element
// beyond its count: A is written in place (its description stays), C takes
// the next number.
TEST(SICBParamSet, MergesIntoTheElementsASetBagHolds) {
  // Z lies beyond the count of 2, so it is no parameter of the set. C takes its number 3 and must
  // not inherit its SI_ORDER of 9. B is not declared and has to stay as it is.
  const BagPtr existing = MakeBag(
      {{layout::kTotal, 2},
       {Element(1), MakeBag({{layout::kName, u"A"}, {layout::kValue, u"old"}, {layout::kDescription, u"keep"}})},
       {Element(2), MakeBag({{layout::kName, u"B"}, {layout::kValue, 2}})},
       {Element(3), MakeBag({{layout::kName, u"Z"}, {layout::kOrder, 9}})}});
  // SI_ID 7 is the id that maps gives for "S", so the write goes into this edge instead of adding
  // a second one.
  const BagPtr edges = MakeList({MakeBag({{layout::kId, 7}, {layout::kConfig, existing}})});
  FakeConfigMaps maps;
  maps.AddService(7, u"S");
  auto builder = MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);
  SICBParamSet& set = builder->newParamSet(u"S");
  set.setLongParam(u"A", 10);
  set.setLongParam(u"C", 3);
  ASSERT_TRUE(builder->toPropertyBag(*edges));
  EXPECT_EQ(Describe(*edges->GetPropBag(Element(1))->GetPropBag(layout::kConfig)),
            "SI_TOTAL=3 1={SI_DESCRIPTION='keep' SI_NAME='A' SI_VALUE=10} 2={SI_NAME='B' SI_VALUE=2} "
            "3={SI_NAME='C' SI_VALUE=3}");
}

// S2 is known only as a container. On the service side it is skipped, and S3 follows S1 as element
// 2, not 3. An edge type that is neither side still succeeds, with an empty list and no question
// to the maps.
TEST(SIConfigBuilder, WritesTheSetsItsSideKnowsWithoutGaps) {
  FakeConfigMaps maps;
  maps.AddService(10, u"S1");
  maps.AddService(30, u"S3");
  maps.AddContainer(78, u"S2");
  const struct {
    const char* what;
    SIConfigHelper::EdgeType side;
    const char* edges;
    int helperCalls;
  } rows[] = {
      {"services", SIConfigHelper::SERVICE_EDGE,
       "SI_TOTAL=2 1={SI_ID=10 SI_CONFIG={SI_TOTAL=1 1={SI_NAME='P' SI_VALUE=1}}} "
       "2={SI_ID=30 SI_CONFIG={SI_TOTAL=1 1={SI_NAME='P' SI_VALUE=3}}}",
       1},
      {"container", SIConfigHelper::CONTAINER_EDGE,
       "SI_TOTAL=1 1={SI_ID=78 SI_CONFIG={SI_TOTAL=1 1={SI_NAME='P' SI_VALUE=2}}}", 1},
      {"another edge type", SIConfigHelper::EdgeType(5), "SI_TOTAL=0", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A copy for each row keeps the calls of one row out of the count of the next.
    FakeConfigMaps counted = maps;
    auto builder = MakeRefCounted<SIConfigBuilder>(counted, row.side);
    builder->newParamSet(u"S1").setLongParam(u"P", 1);
    builder->newParamSet(u"S2").setLongParam(u"P", 2);
    builder->newParamSet(u"S3").setLongParam(u"P", 3);
    BagPtr edges(new CWireObject());
    EXPECT_TRUE(builder->toPropertyBag(*edges));
    EXPECT_EQ(Describe(*edges), row.edges);
    // A single call covers three sets, so the names are resolved together and not one by one.
    EXPECT_EQ(counted.Calls(), row.helperCalls);
  }
}

// Threads fill sets of their own and one shared set (names of their own and
// one shared name) while another thread writes the builder again and again.
TEST(SIConfigBuilder, FilledByThreadsWhileWritten) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  FakeConfigMaps maps;
  maps.AddService(1, u"Shared");
  for (int t = 0; t < kThreads; ++t) maps.AddService(100 + t, ZepTest::Wide("T" + std::to_string(t)));
  auto builder = MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);

  // Counts the threads still filling; the writer goes on until it reaches 0.
  std::atomic<int> filling{kThreads};
  std::atomic<bool> writesOk{true};
  std::thread writer([&] {
    // Testing the condition at the end gives at least one write even if the fillers finish before
    // the writer starts.
    do {
      BagPtr edges(new CWireObject());
      if (!builder->toPropertyBag(*edges)) writesOk = false;
    } while (filling.load() > 0);
  });
  std::vector<std::thread> fillers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    fillers.emplace_back([&, t] {
      const std::string own = "T" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        // Names such as "T2.17" carry the thread and the round, so no two threads declare the same
        // one in the shared set.
        const SWCharString name = ZepTest::Wide(own + "." + std::to_string(round));
        builder->newParamSet(ZepTest::Wide(own)).setLongParam(name, round).addRange(0, round);
        SICBParamSet& shared = builder->newParamSet(u"Shared");
        shared.setLongParam(name, round);
        // All threads meet on this one parameter, so its value and its list of valid values are
        // changed from several threads while the writer reads them.
        shared.setLongParam(u"shared", round).addValidValue(round);
        shared.setParamSetParam(u"nested").getValue().setStringParam(name, u"v");
      }
      // Comes after the last declaration, so the writer does not stop while this thread is still
      // at work.
      --filling;
    });
  }
  // The fillers are joined first, since the writer ends only once they have all counted down.
  // After both joins no other thread uses the builder.
  for (std::thread& filler : fillers) filler.join();
  writer.join();
  EXPECT_TRUE(writesOk);

  // The bags written during the filling may hold any part of the declarations; only a write made
  // now must hold them all.
  BagPtr edges(new CWireObject());
  ASSERT_TRUE(builder->toPropertyBag(*edges));
  auto reader = MakeRefCounted<ReaderWithMaps<SIConfigReader>>(edges, nullptr, maps);
  SIArray<SWCharString> names;
  reader->getServiceParams(u"Shared")->getParamList(names);
  // 4 threads with 40 names each make 160, and "shared" and "nested" add 2, so 162 in all. A lost
  // declaration or a name created twice changes the number.
  EXPECT_EQ(names.size(), std::size_t{kThreads * kRounds + 2});
  for (int t = 0; t < kThreads; ++t) {
    SIArray<SWCharString> own;
    reader->getServiceParams(100 + t)->getParamList(own);
    EXPECT_EQ(own.size(), std::size_t{kRounds});
  }
}

}  // namespace
