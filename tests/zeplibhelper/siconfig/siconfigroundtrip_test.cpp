// Random declarations written by SIConfigBuilder and read back by the
// desired readers: everything the readers offer comes back with its kind,
// also after the edge array went through its text, and a second write of the
// same builder changes nothing. Each case prints its seed on failure.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <zeplibhelper/sicbparam.h>
#include <zeplibhelper/siconfigbuilder.h>
#include <zeplibhelper/siconfigreader.h>
#include <zeplibhelper/sicrparam.h>

#include "configbags.h"
#include "configrandom.h"

namespace {

using namespace configtest;
using Dunlib400::MakeRefCounted;
using Dunlib400::SIArray;
using Zeplibhelper400::SICBParam;
using Zeplibhelper400::SICBParamSet;
using Zeplibhelper400::SIConfigBuilder;
using Zeplibhelper400::SIConfigReader;
using Zeplibhelper400::SICRParam;
using Zeplibhelper400::SICRParamSet;
namespace SIConfigHelper = Zeplibhelper400::SIConfigHelper;

// The order must match the alternatives of Decl::data, because Decl::kind casts the variant index
// straight to this type.
enum class Kind { Long, Double, String, Set };

// The expected content of one non-set parameter. lengthLimits is filled for strings only, as the
// counterpart of ranges for numbers.
template <class T>
struct Typed {
  T value{};
  std::optional<T> defaultValue;
  std::vector<T> validValues;
  std::vector<std::pair<T, T>> ranges;  // unused for strings
  std::vector<std::pair<int32_t, int32_t>> lengthLimits;
};

struct Decl {
  SWCharString name;
  // The last alternative makes the type recursive: a set parameter holds its own declarations.
  // std::vector permits this while Decl is still incomplete.
  std::variant<Typed<int32_t>, Typed<double>, Typed<SWCharString>, std::vector<Decl>> data;
  // An empty optional means the setter is never called, and the matching getter must then report
  // that there is no number.
  std::optional<int32_t> order, group;
  SWCharString description, displayName;
  bool overridden = false, final = false;

  Kind kind() const { return static_cast<Kind>(data.index()); }
};

// The generator comes in as a member pointer, so one body serves longs and doubles. Range ends are
// stored as drawn, without sorting, so a low end above the high end must also come back unchanged.
template <class T>
Typed<T> RandomTyped(Random& r, T (Random::*make)()) {
  Typed<T> typed;
  typed.value = (r.*make)();
  if (r.Coin()) typed.defaultValue = (r.*make)();
  for (int n = r.Int(0, 3); n > 0; --n) typed.validValues.push_back((r.*make)());
  for (int n = r.Int(0, 2); n > 0; --n) typed.ranges.emplace_back((r.*make)(), (r.*make)());
  return typed;
}

// Declared ahead because RandomDecl and RandomSet call each other.
std::vector<Decl> RandomSet(Random& r, int depth);

Decl RandomDecl(Random& r, const SWCharString& name, int depth) {
  Decl decl{name, {}, {}, {}, {}, {}};
  // At depth 0 the draw stops at 2, which rules out the set case and ends the recursion. Starting
  // from depth 2, sets nest at most two levels below the top one.
  switch (r.Int(0, depth > 0 ? 3 : 2)) {
    case 0: decl.data = RandomTyped<int32_t>(r, &Random::Long); break;
    case 1: decl.data = RandomTyped<double>(r, &Random::Double); break;
    case 2: {
      Typed<SWCharString> typed;
      typed.value = r.Text(0);
      if (r.Coin()) typed.defaultValue = r.Text(0);
      for (int n = r.Int(0, 3); n > 0; --n) typed.validValues.push_back(r.Text(0));
      // The two limits are drawn independently, so a pair such as 10 and 3 can occur. It is
      // expected back as it is.
      for (int n = r.Int(0, 2); n > 0; --n) typed.lengthLimits.emplace_back(r.Int(0, 10), r.Int(0, 300));
      decl.data = typed;
      break;
    }
    default: decl.data = RandomSet(r, depth - 1); break;
  }
  if (r.Coin()) decl.order = r.Long();
  if (r.Coin()) decl.group = r.Long();
  if (r.Coin()) decl.description = r.Text(0);
  if (r.Coin()) decl.displayName = r.Text(0);
  decl.overridden = r.Coin();
  decl.final = r.Coin();
  return decl;
}

std::vector<Decl> RandomSet(Random& r, int depth) {
  std::vector<Decl> decls;
  // n counts down, so a set of three gets names ending in #3, #2 and #1, in that order. Check
  // later expects this order of declaration.
  for (int n = r.Int(0, 5); n > 0; --n) {
    SWCharString name = r.Text(1) + u"#" + ZepTest::Wide(std::to_string(n));  // unique in the set
    decls.push_back(RandomDecl(r, name, depth));
  }
  return decls;
}

// --- Declaring.

void Declare(SICBParamSet& set, const Decl& decl);

template <class T, class Param>
void DeclareLists(Param& param, const Typed<T>& typed) {
  for (const T& value : typed.validValues) param.addValidValue(value);
  if constexpr (std::is_same_v<T, SWCharString>) {
    for (const auto& [low, high] : typed.lengthLimits) param.addStringLengthLimits(low, high);
  } else {
    for (const auto& [low, high] : typed.ranges) param.addRange(low, high);
  }
}

// set is a callable that passes its arguments to one of the typed setters. Called with two or
// three arguments it picks the overload without or with a default.
template <class Param, class T, class Set>
Param& DeclareTyped(const Decl& decl, const Typed<T>& typed, Set set) {
  Param& param = typed.defaultValue ? set(decl.name, typed.value, *typed.defaultValue) : set(decl.name, typed.value);
  DeclareLists(param, typed);
  return param;
}

void Declare(SICBParamSet& set, const Decl& decl) {
  SICBParam* param = nullptr;
  switch (decl.kind()) {
    case Kind::Long:
      // The auto& return type keeps the setter's reference. Without it the lambda would return by
      // value, and the lists would not be added to the parameter inside the set.
      param = &DeclareTyped<Zeplibhelper400::SICBLongParam>(decl, std::get<0>(decl.data), [&](auto&&... a) -> auto& {
        return set.setLongParam(a...);
      });
      break;
    case Kind::Double:
      param = &DeclareTyped<Zeplibhelper400::SICBDoubleParam>(decl, std::get<1>(decl.data), [&](auto&&... a) -> auto& {
        return set.setDoubleParam(a...);
      });
      break;
    case Kind::String:
      param = &DeclareTyped<Zeplibhelper400::SICBStringParam>(decl, std::get<2>(decl.data), [&](auto&&... a) -> auto& {
        return set.setStringParam(a...);
      });
      break;
    case Kind::Set: {
      // The nested set is filled through getValue by the same function, so each level is declared
      // the same way as the top one.
      auto& nested = set.setParamSetParam(decl.name);
      for (const Decl& child : std::get<3>(decl.data)) Declare(nested.getValue(), child);
      param = &nested;
      break;
    }
  }
  if (decl.order) param->setOrder(*decl.order);
  if (decl.group) param->setGroup(*decl.group);
  // Texts and flags are set even when empty or false, unlike order and group. CheckBagOnly then
  // expects such values to leave no property behind.
  param->setDescription(decl.description);
  param->setDisplayName(decl.displayName);
  param->setOverridden(decl.overridden);
  param->setFinal(decl.final);
}

// --- Checking what the readers give back.

void Check(const SICRParamSet& set, const CWireObject& setBag, const std::vector<Decl>& decls);

template <class T, class Reader>
void CheckTyped(const Reader& p, const Typed<T>& typed) {
  T value{};
  EXPECT_TRUE(p.getValue(value));
  EXPECT_EQ(value, typed.value);
  T defaultValue{};
  // The getter's result must tell a missing default from one that happens to equal T{}, such as a
  // drawn 0 or an empty text.
  EXPECT_EQ(p.getDefaultValue(defaultValue), typed.defaultValue.has_value());
  if (typed.defaultValue) {
    EXPECT_EQ(defaultValue, *typed.defaultValue);
  }
  // Fatal on purpose: the loop below indexes by the expected count, so a mismatch must stop this
  // check before the entries are compared.
  ASSERT_EQ(p.getNValidValues(), typed.validValues.size());
  for (unsigned i = 0; i < typed.validValues.size(); ++i) {
    EXPECT_TRUE(p.getNthValidValue(i, value));
    EXPECT_EQ(value, typed.validValues[i]);
  }
  if constexpr (std::is_same_v<T, SWCharString>) {
    ASSERT_EQ(p.getNLengthLimits(), typed.lengthLimits.size());
    for (unsigned i = 0; i < typed.lengthLimits.size(); ++i) {
      std::pair<int32_t, int32_t> limit;
      EXPECT_TRUE(p.getNthLengthLimit(i, limit.first, limit.second));
      EXPECT_EQ(limit, typed.lengthLimits[i]);
    }
  } else {
    ASSERT_EQ(p.getNRanges(), typed.ranges.size());
    for (unsigned i = 0; i < typed.ranges.size(); ++i) {
      std::pair<T, T> range;
      EXPECT_TRUE(p.getNthRange(i, range.first, range.second));
      EXPECT_EQ(range, typed.ranges[i]);
    }
  }
}

// Texts and flags have no getter: they are checked in the parameter bag.
void CheckBagOnly(const CWireObject& param, const Decl& decl) {
  // An empty text must be absent from the bag, not stored as an empty property. The flags below
  // follow the same rule: false is expected as absent.
  EXPECT_EQ(layout::ReadText(param, layout::kDescription),
            decl.description.isEmpty() ? std::nullopt : std::optional<SWCharString>(decl.description));
  EXPECT_EQ(layout::ReadText(param, layout::kDisplayName),
            decl.displayName.isEmpty() ? std::nullopt : std::optional<SWCharString>(decl.displayName));
  EXPECT_EQ(layout::ReadBool(param, layout::kOverridden), decl.overridden ? std::optional<bool>(true) : std::nullopt);
  EXPECT_EQ(layout::ReadBool(param, layout::kFinal), decl.final ? std::optional<bool>(true) : std::nullopt);
}

void CheckDecl(const SICRParam& p, const CWireObject& paramBag, const Decl& decl) {
  int32_t number = 0;
  // The return value is compared first, and number is looked at only if a value was declared,
  // since it may hold a leftover from an earlier getter.
  EXPECT_EQ(p.getOrderNumber(number), decl.order.has_value());
  if (decl.order) {
    EXPECT_EQ(number, *decl.order);
  }
  EXPECT_EQ(p.getGroupNumber(number), decl.group.has_value());
  if (decl.group) {
    EXPECT_EQ(number, *decl.group);
  }
  CheckBagOnly(paramBag, decl);
  switch (decl.kind()) {
    // The kind is asserted before the typed pointer is dereferenced, so a parameter of the wrong
    // kind ends this check instead of being read as something else.
    case Kind::Long: ASSERT_TRUE(p.isLong()); CheckTyped(*p.getLong(), std::get<0>(decl.data)); break;
    case Kind::Double: ASSERT_TRUE(p.isDouble()); CheckTyped(*p.getDouble(), std::get<1>(decl.data)); break;
    case Kind::String: ASSERT_TRUE(p.isString()); CheckTyped(*p.getString(), std::get<2>(decl.data)); break;
    case Kind::Set: {
      ASSERT_TRUE(p.isParamSet());
      CSmartRefCountPtr<SICRParamSet> nested = p.getParamSet()->getValue();
      ASSERT_TRUE(nested);
      // A nested set has no name of its own in the declaration: it must report the name of the
      // parameter that holds it.
      EXPECT_EQ(nested->getSetName(), decl.name);
      EXPECT_EQ(nested->getEdgeType(), SIConfigHelper::NESTED_SET);
      Check(*nested, *paramBag.GetPropBag(layout::kValue), std::get<3>(decl.data));
      break;
    }
  }
}

void Check(const SICRParamSet& set, const CWireObject& setBag, const std::vector<Decl>& decls) {
  SIArray<SWCharString> names, expected;
  for (const Decl& decl : decls) expected.push_back(decl.name);
  EXPECT_TRUE(set.getParamList(names));
  // The comparison covers order as well as content, and it must hold before the bag elements are
  // matched to declarations by position.
  ASSERT_EQ(names, expected);
  for (std::size_t i = 0; i < decls.size(); ++i) {
    SCOPED_TRACE(ZepTest::Narrow(decls[i].name));
    CSmartRefCountPtr<SICRParam> p = set.getParam(decls[i].name);
    ASSERT_TRUE(p);
    // The reader finds the parameter by name, the bag by position. Elements count from 1, so
    // decls[0] belongs to Element(1), and both routes must lead to the same parameter.
    CheckDecl(*p, *setBag.GetPropBag(Element(static_cast<int32_t>(i + 1))), decls[i]);
  }
}

struct Declared {
  SWCharString setName;
  int32_t id;
  std::vector<Decl> decls;
};

// sets holds only the services known to the maps, in the order they were declared.
void CheckEdges(const CWireObject& edges, const std::vector<Declared>& sets, FakeConfigMaps& maps) {
  auto reader = MakeRefCounted<ReaderWithMaps<SIConfigReader>>(ConstBagPtr(&edges, Dunlib400::AddRef), nullptr, maps);
  std::vector<int32_t> ids, expectedIds;
  for (const Declared& set : sets) expectedIds.push_back(set.id);
  reader->getServiceIds(ids);
  ASSERT_EQ(ids, expectedIds);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(ZepTest::Narrow(sets[i].setName));
    CSmartRefCountPtr<SICRParamSet> set = reader->getServiceParams(sets[i].id);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getSetName(), sets[i].setName);
    // Relies on unknown services taking no place in the edge array. If one did, element i + 1
    // would no longer belong to sets[i].
    ConstBagPtr setBag = edges.GetPropBag(Element(static_cast<int32_t>(i + 1)))->GetPropBag(layout::kConfig);
    Check(*set, *setBag, sets[i].decls);
  }
}

TEST(SIConfigRoundTrip, RandomDeclarationsReadBack) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Random r(seed);
    FakeConfigMaps maps;
    auto builder = MakeRefCounted<SIConfigBuilder>(maps, SIConfigHelper::SERVICE_EDGE);
    std::vector<Declared> known;
    // The loop includes 0, so a case has one to four services. With n = 2 the service is named
    // Service 2 and has id 1002.
    for (int n = r.Int(0, 3); n >= 0; --n) {
      const SWCharString setName = ZepTest::Wide("Service " + std::to_string(n));
      // About one service in four stays out of the maps. It is still declared in the builder, but
      // must not appear among the service ids read back.
      const bool isKnown = r.Int(0, 3) > 0;
      const int32_t id = 1000 + n;
      if (isKnown) maps.AddService(id, setName);
      std::vector<Decl> decls = RandomSet(r, 2);
      // newParamSet is called again with the same name for each declaration, so it has to hand
      // back the existing set. A fresh one each time would lose the earlier parameters.
      for (const Decl& decl : decls) Declare(builder->newParamSet(setName), decl);
      // Makes sure the set exists even when no declarations were drawn, since a known service with
      // an empty set is expected back too.
      builder->newParamSet(setName);
      if (isKnown) known.push_back({setName, id, std::move(decls)});
    }

    BagPtr edges(new CWireObject());
    ASSERT_TRUE(builder->toPropertyBag(*edges));
    CheckEdges(*edges, known, maps);

    // Taken before anything else touches the bag, as the reference for both the decoded copy and
    // the second write.
    const Dunlib400::SAsciiString text = edges->MakeURLA();
    BagPtr decoded(new CWireObject(text));
    // Encoding the decoded bag again must give the same text. The check after it shows that the
    // kinds survived as well, not just the characters.
    EXPECT_EQ(decoded->MakeURLA().str(), text.str());
    CheckEdges(*decoded, known, maps);

    // Writes into the bag that is already filled. Equal text shows that the builder neither used
    // up its state in the first write nor added entries to the old ones.
    ASSERT_TRUE(builder->toPropertyBag(*edges));
    EXPECT_EQ(edges->MakeURLA().str(), text.str());
  }
}

}  // namespace
