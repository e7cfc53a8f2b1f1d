// The optimised query against a plain copy of the set's algorithm: every
// result starts from all bags and is intersected with the index entry of each
// indexed term in turn, then filtered by the unindexed terms.

#include <zepframework/qbset.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../frameworktest.h"
#include "serverbags.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace serverbags;

namespace {

constexpr int32_t SI_ID = 2;

// Orders by exact text, so an index using it keeps srv1 and SRV1 apart, while unindexed terms
// match them as one.
int CaseSensitive(const SWCharString& a, const SWCharString& b) { return a.compare(b); }

using Values = std::vector<SWCharString>;

// Strings, bools, longs and member lists of strings: the kinds the driver makes.
std::optional<Values> ValueList(const CWireObject& bag, int32_t id) {
  SWCharString text;
  int32_t number = 0;
  int flag = 0;
  // Terms carry text, so typed values are turned into the same text: true becomes "1" and the long
  // 2 becomes "2".
  if (bag.isStringProp(id) && bag.GetPropString(id, text)) return Values{text};
  if (bag.isBoolProp(id) && bag.GetPropBoolean(id, flag)) return Values{flag ? u"1" : u"0"};
  if (bag.isLongProp(id) && bag.GetPropLong(id, number)) return Values{SWCharStringConv::ToString(number)};
  // nullopt means the property is missing or of another kind; an empty member list gives an empty
  // Values instead. Both fail a term.
  if (!bag.isBagProp(id)) return std::nullopt;
  auto list = bag.GetPropBag(id);
  Values values;
  list->GetPropLong(SI_TOTAL, number);
  // Members are numbered from 1 up to SI_TOTAL. The driver writes that count to agree with the
  // string members, so the reads are not checked.
  for (int32_t n = 1; n <= number; ++n) {
    list->GetPropString(MemberId(n), text);
    values.push_back(text);
  }
  return values;
}

// Reference model for QBSet. Index entries are filled on add and emptied by the values a bag holds
// on removal, so a bag changed in between can stay under its older value. query hides such
// leftovers by starting from bags_, but they count again once the bag is added back.
class PlainBagSet {
 public:
  // The first comparator for an id is kept, and a new index starts empty: bags already in the set
  // are not entered.
  void addIndex(int32_t id, QBComparator comparator) { indexes_.try_emplace(id, Less{comparator}); }

  bool add(const QBSet::BagPtr& bag) {
    if (!bags_.insert(bag).second) return false;
    for (auto& [id, entries] : indexes_)
      if (auto values = ValueList(*bag, id))
        for (const SWCharString& v : *values) entries[v].insert(bag);
    return true;
  }

  void remove(const QBSet::BagPtr& bag) {
    bags_.erase(bag);
    for (auto& [id, entries] : indexes_)
      if (auto values = ValueList(*bag, id))
        for (const SWCharString& v : *values)
          if (auto entry = entries.find(v); entry != entries.end()) entry->second.erase(bag);
  }

  QBSet::BagSet query(const QBQuery::Terms& terms) const {
    QBSet::BagSet out = bags_;
    QBQuery::Terms unindexed;
    for (const auto& [id, value] : terms) {
      if (out.empty()) break;
      auto index = indexes_.find(id);
      if (index == indexes_.end()) {
        unindexed[id] = value;
        continue;
      }
      // A value without an entry leaves both empty. With out holding bags 1, 2 and 3 and an entry
      // holding 2 and 5, only bag 2 goes on.
      auto entry = index->second.find(value);
      QBSet::BagSet both;
      if (entry != index->second.end())
        for (const QBSet::BagPtr& bag : out)
          if (entry->second.count(bag)) both.insert(bag);
      out = both;
    }
    for (auto it = out.begin(); it != out.end();) it = Matches(**it, unindexed) ? std::next(it) : out.erase(it);
    return out;
  }

  size_t size() const { return bags_.size(); }

 private:
  // Turns a three-way comparator into a map order. Values comparing as 0 share one key, so under
  // defaultComparator srv1 and SRV1 land in one entry.
  struct Less {
    QBComparator comparator;
    bool operator()(const SWCharString& a, const SWCharString& b) const { return comparator(a, b) < 0; }
  };

  // Every term must equal, ignoring case, at least one of its property's values; with no terms
  // each bag matches.
  static bool Matches(const CWireObject& bag, const QBQuery::Terms& terms) {
    for (const auto& [id, value] : terms) {
      auto values = ValueList(bag, id);
      if (!values) return false;
      bool found = false;
      for (const SWCharString& v : *values) found = found || v.equalsNoCase(value);
      if (!found) return false;
    }
    return true;
  }

  std::map<int32_t, std::map<SWCharString, QBSet::BagSet, Less>> indexes_;
  QBSet::BagSet bags_;
};

const std::vector<const char16_t*> kNames = {u"srv1", u"SRV1", u"srv2", u"Srv3", u"srv4"};
const std::vector<const char16_t*> kKinds = {u"pjs", u"PJS", u"aps", u"jobserver"};
const std::vector<const char16_t*> kServices = {u"InfoStore", u"infostore", u"Logon", u"Batch"};
const std::vector<int32_t> kIds = {SI_NAME, SI_SERVER_KIND, SI_SERVER_IS_ALIVE, SI_SERVER_VALID, SI_HOSTED_SERVICES};

class Driver {
 public:
  explicit Driver(uint32_t seed) : random_(seed) {}

  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random_)];
  }
  int Percent() { return std::uniform_int_distribution<int>(0, 99)(random_); }
  bool Chance(int percent) { return Percent() < percent; }

  void Change(CPropWireObject& bag) {
    switch (Pick(kIds)) {
      case SI_NAME:
        bag.SetProperty(SI_NAME, SWCharString(Pick(kNames)));
        break;
      case SI_SERVER_KIND:
        if (Chance(20))
          bag.RemoveProperty(SI_SERVER_KIND);
        else
          bag.SetProperty(SI_SERVER_KIND, SWCharString(Pick(kKinds)));
        break;
      case SI_SERVER_IS_ALIVE:
        bag.SetProperty(SI_SERVER_IS_ALIVE, Chance(50));
        break;
      case SI_SERVER_VALID:
        bag.SetProperty(SI_SERVER_VALID, static_cast<int32_t>(Pick(std::vector<int>{0, 1, 2})));
        break;
      default: {
        auto list = PutList(bag, SI_HOSTED_SERVICES, {});
        int32_t count = std::uniform_int_distribution<int32_t>(0, 3)(random_);
        for (int32_t n = 1; n <= count; ++n) list->SetPropString(MemberId(n), Pick(kServices), 0);
        list->SetPropLong(SI_TOTAL, count, 0);
      }
    }
  }

  // The serial makes the bags of a pool differ in content, so QBSet::add, which refuses bags equal
  // by content, agrees with the model, which compares pointers. The five changes may hit one
  // property twice, leaving others unset.
  QBSet::BagPtr NewServer(int32_t serial) {
    QBSet::BagPtr bag = NewBag();
    bag->SetProperty(SI_ID, serial);
    for (int i = 0; i < 5; ++i) Change(*bag);
    return bag;
  }

  // A repeated id overwrites its term, so four rounds may give fewer than four terms. No terms at
  // all ask for every bag.
  QBQuery::Terms Terms() {
    QBQuery::Terms terms;
    int count = std::uniform_int_distribution<int>(0, 4)(random_);
    for (int i = 0; i < count; ++i) {
      int32_t id = Pick(kIds);
      switch (id) {
        case SI_NAME: terms[id] = Pick(kNames); break;
        case SI_SERVER_KIND: terms[id] = Pick(kKinds); break;
        case SI_SERVER_IS_ALIVE: terms[id] = Chance(50) ? u"1" : u"0"; break;
        case SI_SERVER_VALID: terms[id] = Pick(std::vector<const char16_t*>{u"0", u"1", u"2"}); break;
        default: terms[id] = Pick(kServices);
      }
    }
    return terms;
  }

 private:
  std::mt19937 random_;
};

}  // namespace

TEST(QBSetQuery, AgreesWithThePlainAlgorithmOnRandomSets) {
  int queries = 0, hits = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Driver driver(seed);
    std::vector<QBSet::BagPtr> pool;
    for (int32_t i = 0; i < 30; ++i) pool.push_back(driver.NewServer(i));
    QBSet set;
    PlainBagSet plain;
    if (driver.Chance(50)) {
      set.addIndex(SI_NAME, defaultComparator);
      plain.addIndex(SI_NAME, defaultComparator);
    }
    for (int step = 0; step < 120; ++step) {
      // Out of 100 steps about 30 add, 10 remove, 7 add an index, 10 change a bag and 43 query, so
      // 18000 steps give some 7700 queries.
      const int what = driver.Percent();
      const QBSet::BagPtr& bag = driver.Pick(pool);
      if (what < 30) {
        ASSERT_EQ(set.add(bag), plain.add(bag));
      } else if (what < 40) {
        // An absent bag is removed only while the set is empty; with other bags present the step
        // is skipped.
        if (set.size() && !set.contains(bag)) continue;
        set.remove(bag);
        plain.remove(bag);
      } else if (what < 47) {
        int32_t id = driver.Pick(kIds);
        QBComparator comparator = driver.Chance(50) ? defaultComparator : CaseSensitive;
        set.addIndex(id, comparator);
        plain.addIndex(id, comparator);
      } else if (what < 57) {
        // The bag may be in both sets; its index entries keep the older value, and both sides must
        // cope with that alike.
        driver.Change(*bag);
      } else {
        const QBQuery::Terms terms = driver.Terms();
        QBQuery::Ptr query(new QBQuery());
        for (const auto& [id, value] : terms) query->addTerm(id, value);
        QBSet::BagSet result;
        const bool any = set.query(query, result);
        const QBSet::BagSet expected = plain.query(terms);
        ASSERT_EQ(result, expected) << "step " << step;
        ASSERT_EQ(any, !expected.empty());
        ++queries;
        hits += any;
      }
      ASSERT_EQ(set.size(), plain.size());
    }
  }
  // The driver reaches both kinds of answer.
  EXPECT_GT(queries, 3000);
  EXPECT_GT(hits, queries / 10);
  EXPECT_LT(hits, queries * 9 / 10);
}
