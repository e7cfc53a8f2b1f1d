/*
 * Holds a set of property bags with an index for each chosen property id, which leads from a value
 * to the bags having it. add and remove keep the set, the index entries and the number of listings
 * per bag in step. A bag is looked for by identity first and then, through find, by equal content.
 * addIndex does not enter bags already held, so the indexes have to be set up before the first
 * add.
 */
#include "zepframework/qbset.h"

#include <algorithm>

#include "frameworkassert.h"
#include "outofmemory.h"

using Dunlib400::SIArray;
using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

namespace {

constexpr const char* kSource = "QBSet";

}  // namespace

QBSet::QBSet(const SIArray<int32_t>& ids, const SIArray<QBComparator>& comparators) {
  if (!comparators.empty() && ids.size() != comparators.size())
    ZEP_FRAMEWORK_ASSERT(kSource, u"size == comparatorSize",
                         u"The size of id list and comparator list should be equal");
  // Ids beyond the end of the comparator list get the default: with three ids and one comparator,
  // only the first id uses it.
  for (size_t i = 0; i < ids.size(); ++i)
    addIndex(ids[i], i < comparators.size() ? comparators[i] : defaultComparator);
}

QBSet::QBSet(const SIArray<int32_t>& ids) : QBSet(ids, {}) {}

QBSet::QBSet(const QBSet& other)
    : Dunlib400::CRefCount(),
      m_indexes(detail::CallOrThrowOutOfMemory([&] { return other.m_indexes; })),
      m_bags(other.m_bags),
      m_listings(other.m_listings) {}

QBSet& QBSet::operator=(const QBSet& other) {
  if (this != &other) {
    detail::CallOrThrowOutOfMemory([&] {
      m_indexes = other.m_indexes;
      m_listings = other.m_listings;
    });
    m_bags = other.m_bags;
  }
  return *this;
}

void QBSet::addIndex(int32_t id, QBComparator comparator) {
  // An id that already has an index keeps its comparator and entries.
  detail::CallOrThrowOutOfMemory([&] { m_indexes.try_emplace(id, comparator ? comparator : defaultComparator); });
}

void QBSet::enterIntoIndexes(const BagPtr& bag) {
  Values values;
  uint32_t& listings = m_listings[bag.get()];
  for (auto& [id, index] : m_indexes) {
    if (!bag->isExistingPropName(id)) continue;
    if (!getProperty(*bag, id, values)) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"bFound", u"The property should exist: %1", id);
      continue;
    }
    // insert reports false for a bag already in the entry, so the values a, b, a count as two
    // listings, the number takeOutOfIndexes must find again.
    for (const SWCharString& value : values) listings += index.entries[value].insert(bag).second ? 1 : 0;
  }
}

// The entries of the bag's current values first; when a value changed since
// the bag was added, its old entries are found by going through them all.
void QBSet::takeOutOfIndexes(const BagPtr& bag) {
  const auto listed = m_listings.find(bag.get());
  if (listed == m_listings.end()) return;
  uint32_t left = listed->second;
  m_listings.erase(listed);
  Values values;
  for (auto& [id, index] : m_indexes) {
    if (!getProperty(*bag, id, values)) continue;
    for (const SWCharString& value : values) {
      auto entry = index.entries.find(value);
      if (entry != index.entries.end() && left > 0) left -= static_cast<uint32_t>(entry->second.erase(bag));
    }
  }
  // Runs only when current values did not lead to every listing. If a bag listed under a and b now
  // has a and c, the first pass leaves 1, and this walk stops once the entry of b has given the
  // bag up.
  for (auto index = m_indexes.begin(); left > 0 && index != m_indexes.end(); ++index)
    for (auto entry = index->second.entries.begin(); left > 0 && entry != index->second.entries.end(); ++entry)
      left -= static_cast<uint32_t>(entry->second.erase(bag));
}

bool QBSet::add(const BagPtr& bag) {
  // contains accepts equal content too, so a different bag object with the same properties is
  // refused.
  if (!bag || contains(bag)) return false;
  detail::CallOrThrowOutOfMemory([&] {
    m_bags.insert(bag);
    enterIntoIndexes(bag);
  });
  return true;
}

void QBSet::addAll(const BagSet& bags) {
  for (const BagPtr& bag : bags) add(bag);
}

void QBSet::remove(const BagPtr& bag) {
  if (!bag) return;
  // The copy keeps the bag alive: the argument may refer to the very element that the erase
  // destroys, and the indexes are cleaned after that.
  BagPtr removed = bag;
  if (!m_bags.erase(bag)) {
    BagSet results;
    if (!find(bag, results)) return;
    if (results.size() != 1)
      ZEP_FRAMEWORK_ASSERT(kSource, u"results.GetCount() == 1",
                           u"There should only one matching object, actually find %1 matching objects",
                           static_cast<int64_t>(results.size()));
    // If several bags match by content, only the first in the order of the results is removed.
    removed = *results.begin();
    m_bags.erase(removed);
  }
  takeOutOfIndexes(removed);
}

void QBSet::removeAll(const BagSet& bags) {
  for (const BagPtr& bag : bags) remove(bag);
}

bool QBSet::contains(const BagPtr& bag) const {
  if (!bag || m_bags.empty()) return false;
  if (m_bags.count(bag)) return true;
  BagSet results;
  return find(bag, results);
}

bool QBSet::containsAll(const BagSet& bags) const {
  if (m_bags.size() < bags.size()) return false;
  return std::all_of(bags.begin(), bags.end(), [&](const BagPtr& bag) { return contains(bag); });
}

QBSet::BagPtr QBSet::get(int32_t id, const SWCharString& value) const {
  QBQuery::Ptr one(new QBQuery());
  one->addTerm(id, value);
  BagSet result;
  // Several bags may match; the first of the result is given, and a null pointer if there is none.
  return query(one, result) ? *result.begin() : BagPtr();
}

}  // namespace Zeplibhelper400
