#ifndef ZEPFRAMEWORK_QBSET_H
#define ZEPFRAMEWORK_QBSET_H

// QBSet: the in-memory cache of server (and service) bags that the server
// handlers query. It holds counted references to CPropWireObject bags, each
// bag at most once, and optional indexes, one per property id, each an
// ordered map from value text to the bags with that value under the index's
// own comparison function (comparators.h).
//
// Values are compared as text. The value list of a property in a bag: a
// string; a bool as "1" or "0"; a long as its decimal text; a member list
// (a nested bag with its count in SI_TOTAL and members "1" to n, each read
// the same way) as its members' values in order; no list for an absent
// property or any other kind, so the bag then matches no term on it.
//
// A query matches a bag when, for every term, one of the bag's values for the
// term's id equals the term's value: by the index's function for an indexed
// id, without case otherwise. Indexed terms are answered from the index
// entries, so a fully indexed query costs in proportion to its answer, not
// to the set. An index holds what its bags' values were when they were added:
//  - addIndex does not enter bags already in the set;
//  - a bag whose value changed after add is still listed under its old value
//    and is not listed under its new one;
//  - remove takes the bag out of every entry that lists it, so the entries
//    list only bags of the set.
// Two bags are equal by content when they have the same number of properties
// and the same value lists (without case); add refuses a bag equal to one in
// the set, contains and remove accept one.
//
// Failures: misuse and unreadable values are assertion reports (source
// "QBSet"); a failed allocation throws ZEPFrameworkException code 13
// ("Out of memory", 42502).
//
// Thread safety: none of its own. The owner serialises every call (the server
// handlers hold the service manager's reader/writer lock), and the bags must
// not change while the set reads them. Copies own their own indexes.
//
//   CSmartRefCountPtr<QBSet> cache(new QBSet(SIArray<int32_t>{SI_NAME}));
//   cache->add(bag);
//   CPropWireObject::Ptr hit = cache->get(SI_NAME, u"srv1");

#include <cstdint>
#include <functional>

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zepframework/comparators.h>
#include <zepframework/qbquery.h>
#include <zeplibhelper/propwireobject.h>

namespace Zeplibhelper400 {

class QBSet : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<QBSet>;
  using BagPtr = CPropWireObject::Ptr;
  // Bags in the order of their addresses.
  struct BagIdentityLess {
    bool operator()(const BagPtr& a, const BagPtr& b) const { return std::less<const void*>()(a.get(), b.get()); }
  };
  using BagSet = Dunlib400::SISet<BagPtr, BagIdentityLess>;
  using Values = Dunlib400::SIArray<Dunlib400::SWCharString>;

  QBSet() = default;
  // One index per id, in order: the i-th id gets the i-th function; every id
  // gets defaultComparator when `comparators` is empty, and the ids past the
  // end of a shorter array too (reported). A repeated id keeps its first index.
  QBSet(const Dunlib400::SIArray<int32_t>& ids, const Dunlib400::SIArray<QBComparator>& comparators);
  explicit QBSet(const Dunlib400::SIArray<int32_t>& ids);
  QBSet(const QBSet& other);
  QBSet& operator=(const QBSet& other);
  // Public, so that an owner may also hold a set as a member.
  ~QBSet() override = default;

  // An empty index for id; an id that has one keeps it. Bags already in the
  // set are not entered.
  void addIndex(int32_t id, QBComparator comparator);
  // False, changing nothing, when contains(bag); else enters it in the set and its indexes.
  bool add(const BagPtr& bag);
  void addAll(const BagSet& bags);
  // Removes the bag, or else the one bag equal to it by content (the first
  // when there are several, reported), and takes it out of the index entries
  // of its current values. Entries left empty stay.
  void remove(const BagPtr& bag);
  void removeAll(const BagSet& bags);
  // The bag itself is in the set, or one equal to it by content.
  bool contains(const BagPtr& bag) const;
  // False at once when `bags` holds more bags than the set.
  bool containsAll(const BagSet& bags) const;
  // result = the matching bags; true when any. A query without terms (or
  // null) matches every bag.
  bool query(const QBQuery::Ptr& query, BagSet& result) const;
  // The first bag (lowest address) matching (id, value); null when none.
  BagPtr get(int32_t id, const Dunlib400::SWCharString& value) const;
  void bags(BagSet& result) const { result = m_bags; }
  uint32_t size() const { return static_cast<uint32_t>(m_bags.size()); }

 private:
  struct ComparatorLess {
    QBComparator comparator;
    bool operator()(const Dunlib400::SWCharString& a, const Dunlib400::SWCharString& b) const {
      return comparator(a, b) < 0;
    }
  };
  struct Index {
    explicit Index(QBComparator c) : entries(ComparatorLess{c}) {}
    Dunlib400::SIMap<Dunlib400::SWCharString, BagSet, ComparatorLess> entries;
  };

  // values = the value list of id in bag; false when it has none.
  static bool getProperty(const CWireObject& bag, int32_t id, Values& values);
  // Same length and, position by position, equal without case.
  static bool matchList(const Values& a, const Values& b);
  static bool matchHelper(const CWireObject& bag, const QBQuery::Terms& terms);
  // The bags of the set equal to bag by content; true when any.
  bool find(const BagPtr& bag, BagSet& results) const;
  bool equalByContent(const CWireObject& given, const CWireObject& candidate) const;
  void enterIntoIndexes(const BagPtr& bag);
  // Takes bag out of the entries that list it.
  void takeOutOfIndexes(const BagPtr& bag);

  Dunlib400::SIMap<int32_t, Index> m_indexes;
  BagSet m_bags;
  // How many index entries list each bag of the set.
  Dunlib400::SIMap<const CPropWireObject*, uint32_t> m_listings;
};

}  // namespace Zeplibhelper400

#endif
