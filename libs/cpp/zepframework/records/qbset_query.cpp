// The query of a bag set and the equality of bags by content.

#include <algorithm>
#include <vector>

#include "frameworkassert.h"
#include "zepframework/qbset.h"

using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

// Every result is the one of the plain algorithm: start from every bag,
// intersect with the entry of each indexed term (no entry: nothing), then
// keep the bags matching the unindexed terms. Here the candidates are the
// bags of the smallest entry instead (or of the set when no term is
// indexed); a candidate is kept when it is still in the set (an entry can
// list a bag removed after its indexed value changed), is in every other
// entry and matches the unindexed terms. Nothing is copied but the answer.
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
  std::sort(entries.begin(), entries.end(), [](const BagSet* a, const BagSet* b) { return a->size() < b->size(); });

  const BagSet& candidates = entries.empty() ? m_bags : *entries.front();
  const auto others = entries.empty() ? entries.end() : entries.begin() + 1;
  for (const BagPtr& bag : candidates) {
    if (&candidates != &m_bags && !m_bags.count(bag)) continue;
    if (!std::all_of(others, entries.end(), [&](const BagSet* entry) { return entry->count(bag) != 0; })) continue;
    if (!unindexed.empty() && !matchHelper(*bag, unindexed)) continue;
    result.emplace_hint(result.end(), bag);
  }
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
