// Random actual sets (three kinds and nested sets; values, rejected values,
// error ids, restart flags) written by SIConfigActualBuilder and read back
// by the actual readers give every field back: after the first write, after
// changes written into the same edge array, and through the array's text.
// Each case prints its seed on failure.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <zeplibhelper/sicabparam.h>
#include <zeplibhelper/siconfigactualbuilder.h>
#include <zeplibhelper/siconfigactualreader.h>

#include "actualfields.h"
#include "configbags.h"
#include "configrandom.h"

namespace {

using namespace configtest;
using Dunlib400::SIArray;
using Zeplibhelper400::SICABParam;
using Zeplibhelper400::SICABParamSet;
using Zeplibhelper400::SICARParamSet;
using Zeplibhelper400::SIConfigActualReader;
using Zeplibhelper400::StackSIConfigActualBuilder;
namespace SIConfigHelper = Zeplibhelper400::SIConfigHelper;

// One parameter as the test expects it to read back. The alternative held by data fixes the kind,
// and the switches on index() depend on this order: 0 long, 1 double, 2 string, 3 nested set. Fill
// sets built to the builder's own object, which the later round changes directly, so the pointer
// is good only while the builder lives.
struct Param {
  SWCharString name;
  std::variant<Fields<int32_t>, Fields<double>, Fields<SWCharString>, std::vector<Param>> data;
  SICABParam* built = nullptr;
};

// A further kind needs its own branch here as well as its alternative in Param.
template <class T>
T RandomValue(Random& r) {
  if constexpr (std::is_same_v<T, int32_t>) return r.Long();
  if constexpr (std::is_same_v<T, double>) return r.Double();
  if constexpr (std::is_same_v<T, SWCharString>) return r.Text(0);
}

// Id 0 means no error, so a drawn 0 becomes 1 and a parameter meant to have an error keeps it.
int32_t NonZeroErrorId(Random& r) {
  const int32_t id = r.Long();
  return id == 0 ? 1 : id;
}

// Value and error are drawn apart, which gives all four combinations. A bad value and a nonzero
// error id come only together; CheckFields relies on this when it tests the id alone.
template <class T>
Fields<T> RandomFields(Random& r) {
  Fields<T> f;
  if (r.Coin()) f.value = RandomValue<T>(r);
  if (r.Coin()) {
    f.badValue = RandomValue<T>(r);
    f.errorId = NonZeroErrorId(r);
  }
  f.restart = r.Coin();
  return f;
}

// At depth 0 the upper bound drops to 2, so the default case cannot be reached and the recursion
// ends.
std::vector<Param> RandomSet(Random& r, int depth) {
  std::vector<Param> params;
  for (int n = r.Int(0, 5); n > 0; --n) {
    // The counter keeps two equal random texts apart, as in "x#3" and "x#2". A repeated name would
    // address the same parameter twice, perhaps as another kind.
    Param p{r.Text(1) + u"#" + ZepTest::Wide(std::to_string(n)), {}};  // unique in the set
    switch (r.Int(0, depth > 0 ? 3 : 2)) {
      case 0:
        p.data = RandomFields<int32_t>(r);
        break;
      case 1:
        p.data = RandomFields<double>(r);
        break;
      case 2:
        p.data = RandomFields<SWCharString>(r);
        break;
      default:
        p.data = RandomSet(r, depth - 1);
        break;
    }
    params.push_back(std::move(p));
  }
  return params;
}

// Through one of the forms that give the same parameter.
template <class T, class SetForm>
SICABParam& Fill(Random& r, const SWCharString& name, const Fields<T>& f, SetForm set) {
  // The call with the name alone makes sure that a parameter with neither value nor error exists
  // too. The later calls repeat the name and so must give the same parameter.
  auto* param = &set(name);
  // The coins choose between one call with value and error, one call with the value, and a
  // separate setValue; each must leave the same state.
  if (f.value && f.badValue && r.Coin())
    param = &set(name, *f.value, *f.badValue, f.errorId);
  else if (f.value && r.Coin())
    param = &set(name, *f.value);
  else if (f.value)
    param->setValue(*f.value);
  if (f.badValue && !f.value) param = &set(name, *f.badValue, f.errorId);
  // After the four-argument form this writes the same error once more, which must change nothing.
  // After the other forms it is the only place where the error gets in.
  if (f.badValue && f.value) param->setErrorInfo(*f.badValue, f.errorId);
  param->setNeedsRestartToChange(f.restart);
  return *param;
}

void Fill(Random& r, SICABParamSet& set, std::vector<Param>& params) {
  for (Param& p : params) {
    switch (p.data.index()) {
      case 0:
        // The lambda passes its arguments on, so their number picks the overload. Its result type
        // auto& matters: without it a copy would come back and built would point to a temporary.
        p.built = &Fill(
            r, p.name, std::get<0>(p.data), [&](auto&&... a) -> auto& { return set.setLongParam(a...); });
        break;
      case 1:
        p.built = &Fill(
            r, p.name, std::get<1>(p.data), [&](auto&&... a) -> auto& { return set.setDoubleParam(a...); });
        break;
      case 2:
        p.built = &Fill(
            r, p.name, std::get<2>(p.data), [&](auto&&... a) -> auto& { return set.setStringParam(a...); });
        break;
      default: {
        // A nested set gets no restart flag; only its contents are filled, by recursion.
        auto& nested = set.setParamSetParam(p.name);
        Fill(r, nested.getValue(), std::get<3>(p.data));
        p.built = &nested;
        break;
      }
    }
  }
}

// A second round: new values, new errors, and errors cleared by id 0.
template <class T, class Typed>
void Change(Random& r, Fields<T>& f, Typed& param) {
  // A value is replaced but never taken away. The expected fields and the builder's parameter are
  // changed together to stay in step.
  if (r.Int(0, 2) == 0) {
    f.value = RandomValue<T>(r);
    param.setValue(*f.value);
  }
  if (r.Int(0, 2) == 0) {
    // The bad value is passed even with id 0. The builder must then drop it, so the expectation
    // becomes no bad value at all.
    const T bad = RandomValue<T>(r);
    f.errorId = r.Coin() ? 0 : NonZeroErrorId(r);
    f.badValue = f.errorId == 0 ? std::nullopt : std::optional<T>(bad);
    param.setErrorInfo(bad, f.errorId);
  }
}

// Needs a Fill before it, since the parameters are reached through built and not by name. A nested
// set has nothing of its own to change.
void Change(Random& r, std::vector<Param>& params) {
  for (Param& p : params) {
    switch (p.data.index()) {
      case 0:
        Change(r, std::get<0>(p.data), *p.built->getLong());
        break;
      case 1:
        Change(r, std::get<1>(p.data), *p.built->getDouble());
        break;
      case 2:
        Change(r, std::get<2>(p.data), *p.built->getString());
        break;
      default:
        Change(r, std::get<3>(p.data));
        break;
    }
  }
}

template <class T>
void CheckFields(const SICARParamSet& set, const SWCharString& name, const Fields<T>& f) {
  // With nothing stored that has a type, the reader cannot tell the kind, though the restart flag
  // must still come back.
  if (!f.value && f.errorId == 0) {
    EXPECT_TRUE(set.getParam(name)->isUnknownType()) << "neither a value nor an error";
    EXPECT_EQ(set.getParam(name)->getRequiresRestart(), f.restart);
    return;
  }
  EXPECT_EQ(FieldsOf<T>(set, name), f);
}

void Check(const SICARParamSet& set, const std::vector<Param>& params) {
  SIArray<SWCharString> names, expected;
  for (const Param& p : params) expected.push_back(p.name);
  set.getParamList(names);
  // Comparing the whole list first catches lost, extra and reordered parameters, which lookups by
  // name would miss.
  ASSERT_EQ(names, expected);
  for (const Param& p : params) {
    SCOPED_TRACE(ZepTest::Narrow(p.name));
    switch (p.data.index()) {
      case 0:
        CheckFields(set, p.name, std::get<0>(p.data));
        break;
      case 1:
        CheckFields(set, p.name, std::get<1>(p.data));
        break;
      case 2:
        CheckFields(set, p.name, std::get<2>(p.data));
        break;
      default: {
        auto nested = set.getParam(p.name);
        ASSERT_TRUE(nested && nested->isParamSet());
        EXPECT_FALSE(nested->getRequiresRestart()) << "a set parameter has no restart flag";
        Check(*nested->getParamSet()->getValue(), std::get<3>(p.data));
        break;
      }
    }
  }
}

// One service: the id its edge carries, the name the builder knows it by, and what its set should
// hold.
struct Side {
  int32_t id;
  SWCharString name;
  std::vector<Param> params;
};

void CheckEdges(const BagPtr& edges, const std::vector<Side>& sides, FakeConfigMaps& maps) {
  auto reader = Dunlib400::MakeRefCounted<ReaderWithMaps<SIConfigActualReader>>(edges, nullptr, maps);
  for (const Side& side : sides) {
    SCOPED_TRACE(ZepTest::Narrow(side.name));
    // The builder was given the name, the reader is asked by id, so the mapping in maps is tested
    // along with the contents.
    CSmartRefCountPtr<SICARParamSet> set = reader->getServiceParams(side.id);
    ASSERT_TRUE(set);
    Check(*set, side.params);
  }
}

TEST(SIConfigActualRoundTrip, RandomActualSetsReadBack) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Random r(seed);
    FakeConfigMaps maps;
    StackSIConfigActualBuilder builder(maps, SIConfigHelper::SERVICE_EDGE);
    std::vector<Side> sides;
    for (int n = r.Int(1, 3); n > 0; --n) {
      // Growth of sides moves the Param objects but not the builder's objects, so the built
      // pointers stay right.
      sides.push_back({500 + n, ZepTest::Wide("Service " + std::to_string(n)), RandomSet(r, 2)});
      maps.AddService(sides.back().id, sides.back().name);
      Fill(r, builder.setParamSet(sides.back().name), sides.back().params);
    }

    BagPtr edges(new CWireObject());
    ASSERT_TRUE(builder.toPropertyBag(*edges));
    CheckEdges(edges, sides, maps);

    for (Side& side : sides) Change(r, side.params);
    // The array still holds the first round, so this write must replace old values and remove
    // errors that were cleared since.
    ASSERT_TRUE(builder.toPropertyBag(*edges));
    CheckEdges(edges, sides, maps);
    CheckEdges(BagPtr(new CWireObject(edges->MakeURLA())), sides, maps);
  }
}

}  // namespace
