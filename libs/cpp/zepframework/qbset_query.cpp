// The query of a bag set and the equality of bags by content.

#include <algorithm>
#include <vector>

#include "frameworkassert.h"
#include "zepframework/qbset.h"

using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

// Every result is the one of the plain algorithm: start from every bag,
// intersect with the entry of each indexed term (no entry: nothing), then
// keep the bags matching the unindexed terms. Here the intersection starts
// from the smallest entry instead, keeps only bags still in the set (an entry
// can list a bag removed after its indexed value changed) and tests the other
// entries by lookup, so the whole set is copied only for a query without
// indexed terms.
bool QBSet::query(const QBQuery::Ptr& query, BagSet& result) const {
  result.clear();
  if (m_bags.empty()) return false;
  static const QBQuery::Terms noTerms;
  const QBQuery::Terms& terms = query ? query->terms() : noTerms;

  QBQuery::Terms unindexed;
  std::vector<const BagSet*> entries;
  for (const auto& [id, value] : terms) {
    auto index = m_indexes.find(id);
    if (index == m_indexes.end()) {
      unindexed.emplace_hint(unindexed.end(), id, value);
      continue;
    }
    auto entry = index->second.entries.find(value);
    if (entry == index->second.entries.end() || entry->second.empty()) return false;
    entries.push_back(&entry->second);
  }

  if (entries.empty()) {
    result = m_bags;
  } else {
    std::sort(entries.begin(), entries.end(), [](const BagSet* a, const BagSet* b) { return a->size() < b->size(); });
    for (const BagPtr& bag : *entries.front()) {
      if (!m_bags.count(bag)) continue;
      bool inAll = std::all_of(entries.begin() + 1, entries.end(),
                               [&](const BagSet* other) { return other->count(bag) != 0; });
      if (inAll) result.emplace_hint(result.end(), bag);
    }
  }
  if (!result.empty() && !unindexed.empty()) continueQuery(unindexed, result);
  return !result.empty();
}

bool QBSet::equalByContent(const CWireObject& given, const CWireObject& candidate) const {
  CPropList givenIds, candidateIds;
  given.GetPropertyIds(givenIds);
  candidate.GetPropertyIds(candidateIds);
  if (givenIds.size() != candidateIds.size()) return false;
  Values givenValues, candidateValues;
  for (const PLong& id : candidateIds) {
    if (!getProperty(candidate, id, candidateValues)) candidateValues.clear();
    if (!getProperty(given, id, givenValues) || !matchList(givenValues, candidateValues)) return false;
  }
  return true;
}

bool QBSet::find(const BagPtr& bag, BagSet& results) const {
  QBQuery::Ptr byContent(new QBQuery());
  CPropList ids;
  bag->GetPropertyIds(ids);
  Values values;
  for (const PLong& id : ids) {
    if (!getProperty(*bag, id, values)) {
      ZEP_FRAMEWORK_ASSERT("QBSet", u"false", u"property with id %1 should exist in the passing property bag",
                           static_cast<int64_t>(id));
      continue;
    }
    for (const SWCharString& value : values) byContent->addTerm(id, value);
  }
  BagSet candidates;
  query(byContent, candidates);
  for (const BagPtr& candidate : candidates)
    if (equalByContent(*bag, *candidate)) results.insert(candidate);
  return !results.empty();
}

}  // namespace Zeplibhelper400
