/*
 * Carries test data into a handler and reads the result back. A RowSpec describes one server, Row
 * turns it into a property bag, and FakeDirectory hands such bags out when find is called. Once
 * the handler has filed them, Text, Long, Validity and Servers read the bags as narrow text and
 * ints, with a fixed answer where a property is missing.
 */
#ifndef TESTS_ZEPFRAMEWORK_SERVERHANDLERTEST_H
#define TESTS_ZEPFRAMEWORK_SERVERHANDLERTEST_H

// Helpers of the server-handler tests: a directory that answers rows from a
// table and counts its calls, rows as a directory returns them, and reading
// the handlers' bags.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <zepframework/abstractserverhandler.h>
#include <zepframework/idirectory.h>
#include <zeplibhelper/zepframeworkexception.h>
#include <support/widetext.h>

#include "../records/serverbags.h"

namespace serverhandlertest {

using Zeplibhelper400::AbstractServerHandler;
using Zeplibhelper400::CPropWireObject;
using Zeplibhelper400::IDirectory;
using Zeplibhelper400::QBSet;
using Zeplibhelper400::ServerSpec;

constexpr int32_t SI_DISABLED = 36;
constexpr int32_t SI_SERVER = 80;
constexpr int32_t SI_APS_NAME = 183;
constexpr int32_t SI_SERVER_IOR = 236;
constexpr int32_t SI_SERVER_NAME = 239;
constexpr int32_t SI_SERVER_TIMESTAMP = 698;
constexpr int32_t SI_GROUP_ID = 670;
constexpr int32_t SI_VALUE = 1924;
constexpr int32_t SI_SERVICE = 2285;
constexpr int32_t SI_SERVER_PREF = 3237;

struct RowSpec {
  RowSpec(std::string n, std::string k = "pjs", int a = 1, std::optional<bool> d = false, std::string i = "")
      : name(std::move(n)), kind(std::move(k)), alive(a), disabled(d), ior(std::move(i)) {}
  std::string name;
  std::string kind;
  int alive;                     // SI_SERVER_IS_ALIVE; -1 leaves it out
  std::optional<bool> disabled;  // SI_DISABLED; nullopt leaves it out
  std::string ior;
  std::optional<int> group;
};

// A field left out is not filed at all, which differs from filing false or 0: RowSpec("one",
// "pjs", -1, false) gives SI_DISABLED false but neither SI_SERVER_IS_ALIVE nor SI_SERVER_IOR. The
// name goes under SI_NAME; SI_SERVER is not set here.
inline CPropWireObject::Ptr Row(const RowSpec& spec) {
  CPropWireObject::Ptr row = serverbags::NewBag();
  row->SetProperty(serverbags::SI_NAME, ZepTest::Wide(spec.name));
  row->SetProperty(serverbags::SI_SERVER_KIND, ZepTest::Wide(spec.kind));
  if (spec.alive >= 0) row->SetProperty(serverbags::SI_SERVER_IS_ALIVE, static_cast<int32_t>(spec.alive));
  if (spec.disabled) row->SetProperty(SI_DISABLED, *spec.disabled);
  if (!spec.ior.empty()) row->SetProperty(SI_SERVER_IOR, ZepTest::Wide(spec.ior));
  if (spec.group) row->SetProperty(SI_GROUP_ID, static_cast<int32_t>(*spec.group));
  return row;
}

// Answers fresh copies of its rows on every find and records the calls.
class FakeDirectory : public IDirectory {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<FakeDirectory>;
  struct Call {
    std::string name, kind, cms, cluster, uri, properties;
  };

  std::vector<RowSpec> rows;
  // The same objects go out on every find, so what a handler writes into them shows here, and a
  // filed bag can be matched by address.
  std::vector<CPropWireObject::Ptr> bags;  // answered as they are, after the rows
  std::vector<Call> calls;
  bool fail = false;

  void find(const ServerSpec::Ptr& spec, const Dunlib400::SWCharString& uri,
            const Dunlib400::SWCharString& propertyList, int, Rows& out) override {
    // Recorded before the throw, so a failed find counts as a call too.
    calls.push_back({ZepTest::Narrow(spec->getName()), ZepTest::Narrow(spec->getKind()),
                     ZepTest::Narrow(spec->getCMS()), ZepTest::Narrow(spec->getCluster()), ZepTest::Narrow(uri),
                     ZepTest::Narrow(propertyList)});
    if (fail)
      throw Zeplibhelper400::ZEPFrameworkException(Zeplibhelper400::ZEPFrameworkException::NOT_FOUND, u"no server",
                                                   61303);
    // The spec does not filter: every row goes out whatever name or kind was asked for, appended
    // to what out already holds.
    for (const RowSpec& row : rows) out.push_back(Row(row));
    for (const CPropWireObject::Ptr& bag : bags) out.push_back(bag);
  }
};

inline std::string Text(const CPropWireObject& bag, int32_t id) {
  Dunlib400::SWCharString text;
  int32_t flags = 0;
  return bag.isStringProp(id) && bag.GetProperty(id, text, flags) ? ZepTest::Narrow(text) : "<none>";
}

inline int Long(const CPropWireObject& bag, int32_t id) {
  int32_t value = -1;
  int32_t flags = 0;
  // A missing property and a stored -1 look the same to the caller.
  return bag.isLongProp(id) && bag.GetProperty(id, value, flags) ? value : -1;
}

inline int Validity(const CPropWireObject& bag) { return Long(bag, AbstractServerHandler::SERVER_VALID); }

// The SI_SERVER names of the bags, sorted.
inline std::vector<std::string> Servers(const QBSet::BagSet& bags) {
  std::vector<std::string> names;
  for (const QBSet::BagPtr& bag : bags) names.push_back(Text(*bag, SI_SERVER));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace serverhandlertest

#endif
