#ifndef TESTS_ZEPLIBHELPER_SICONFIG_CONFIGBAGS_H
#define TESTS_ZEPLIBHELPER_SICONFIG_CONFIGBAGS_H

// Test helpers of the configuration classes: bags written in a line, a bag
// described as text, the id and name maps of a fake factory, readers over
// those maps, and the reports of the configuration classes.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/siconfigbuilderhelper.h>
#include <zeplibhelper/wireob.h>

#include "../../../libs/cpp/zeplibhelper/siconfig/siconfiglayout.h"
#include "support/widetext.h"

namespace configtest {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
using Zeplibhelper400::CWireObject;
using Zeplibhelper400::SIConfigBuilderHelper;
namespace layout = Zeplibhelper400::detail::siconfig;

using BagPtr = CSmartRefCountPtr<CWireObject>;
using ConstBagPtr = CSmartRefCountPtr<const CWireObject>;

// The id of list element n ("1", "2", ...).
inline int32_t Element(int32_t n) { return 0x01000000 + n; }

struct Prop {
  using Value = std::variant<int32_t, double, bool, const char16_t*, BagPtr>;
  int32_t id;
  Value value;
};

inline void Put(CWireObject& bag, const Prop& prop) {
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, int32_t>) bag.SetPropLong(prop.id, value, 0);
        if constexpr (std::is_same_v<T, double>) bag.SetPropDouble(prop.id, value, 0);
        if constexpr (std::is_same_v<T, bool>) bag.SetPropBoolean(prop.id, value ? 1 : 0, 0);
        if constexpr (std::is_same_v<T, const char16_t*>) bag.SetPropString(prop.id, SWCharString(value), 0);
        if constexpr (std::is_same_v<T, BagPtr>) bag.SetPropBag(prop.id, 0)->Set(*value, CWireObject::ePropNone, false);
      },
      prop.value);
}

inline BagPtr MakeBag(std::initializer_list<Prop> props) {
  BagPtr bag(new CWireObject());
  for (const Prop& prop : props) Put(*bag, prop);
  return bag;
}

// A numbered list: SI_TOTAL = the count, elements "1" .. "n".
inline BagPtr MakeList(const std::vector<BagPtr>& elements) {
  BagPtr list = MakeBag({{layout::kTotal, static_cast<int32_t>(elements.size())}});
  int32_t n = 0;
  for (const BagPtr& element : elements) Put(*list, {Element(++n), element});
  return list;
}
inline BagPtr MakeList(std::initializer_list<BagPtr> elements) { return MakeList(std::vector<BagPtr>(elements)); }

// The text of a bag in text version v (1, 2 or 3).
inline SWCharString TextOf(const CWireObject& bag, Zeplibhelper400::TypeHolder::UrlVersion v) {
  BagPtr copy(new CWireObject(bag, v));
  return copy->MakeURLW();
}

// "NAME=value ..." in id order: strings quoted, doubles with a "d", booleans
// as true/false, nested bags in braces; list elements as their numbers.
inline std::string Describe(const CWireObject& bag) {
  std::string text;
  for (CWireObject::PropIterator it = bag.GetPropertyIterator(); !it.IsEnd(); ++it) {
    const int32_t id = it.GetKey();
    Dunlib400::SWCharStringCI name;
    CWireObject::LookupProperty(id, name);
    if (!text.empty()) text += ' ';
    text += ZepTest::Narrow(name) + "=";
    SWCharString value;
    bag.GetPropString(id, value);
    switch (static_cast<int>((*it).getKind())) {
      case 3: text += ZepTest::Narrow(value); break;
      case 7: text += ZepTest::Narrow(value) + "d"; break;
      case 8: text += value == u"1" ? "true" : "false"; break;
      case 27: text += "'" + ZepTest::Narrow(value) + "'"; break;
      case 63: text += "{" + Describe(*bag.GetPropBag(id)) + "}"; break;
      default: text += "?" + ZepTest::Narrow(value); break;
    }
  }
  return text;
}

// The id and name maps of a factory's services and container.
class FakeConfigMaps : public SIConfigBuilderHelper {
 public:
  void AddService(int32_t id, const SWCharString& name) { m_services[id] = name; }
  void AddContainer(int32_t id, const SWCharString& name) { m_containers[id] = name; }
  int Calls() const { return m_calls; }

  bool getParentEnterpriseNodeNameAndIdMaps(IdToNameMap&, NameToIdMap&) override { return false; }
  bool getParentServiceNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) override {
    return Fill(m_services, idToName, nameToId);
  }
  bool getParentContainerNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) override {
    return Fill(m_containers, idToName, nameToId);
  }

 private:
  bool Fill(const IdToNameMap& source, IdToNameMap& idToName, NameToIdMap& nameToId) {
    ++m_calls;
    for (const auto& [id, name] : source) {
      idToName[id] = name;
      nameToId[name] = id;
    }
    return true;
  }

  IdToNameMap m_services;
  IdToNameMap m_containers;
  int m_calls = 0;
};

// A reader (SIConfigReader, SIConfigActualReader) over two edge arrays with
// the maps of a helper, as the factory builds them.
template <class Reader>
class ReaderWithMaps : public Reader {
 public:
  ReaderWithMaps(ConstBagPtr services, ConstBagPtr container, SIConfigBuilderHelper& maps)
      : Reader(std::move(services), std::move(container), maps) {}
};

// The assertion reports of the configuration classes.
inline std::vector<Dunlib400::SAssertRecord> ConfigReports(const Dunlib400::SLogCapture& capture) {
  std::vector<Dunlib400::SAssertRecord> reports;
  for (const Dunlib400::SAssertRecord& record : capture.Assertions())
    if (record.file == "siconfighelper") reports.push_back(record);
  return reports;
}

}  // namespace configtest

#endif
