// The query of a bag set and the equality of bags by content.

#include <algorithm>
#include <vector>

#include "frameworkassert.h"
#include "zepframework/qbset.h"

using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

namespace {

// Whether bags of one ordered set are in it, asked for candidates in
// ascending order. A set not much larger than the candidates is walked beside
// them (its size in steps, for all candidates together); a larger one is
// looked up (its depth per candidate).
class Membership {
 public:
  Membership(const QBSet::BagSet& set, size_t candidates)
      : m_set(&set), m_cursor(set.begin()), m_walk(set.size() <= candidates * Depth(set.size())) {}

  // candidate is not below any asked before.
  bool has(const QBSet::BagPtr& candidate) {
    if (!m_walk) return m_set->count(candidate) != 0;
    const QBSet::BagIdentityLess less;
    while (m_cursor != m_set->end() && less(*m_cursor, candidate)) ++m_cursor;
    return m_cursor != m_set->end() && !less(candidate, *m_cursor);
  }

 private:
  static size_t Depth(size_t size) {
    size_t depth = 1;
    while (size >>= 1) ++depth;
    return depth;
  }

  const QBSet::BagSet* m_set;
  QBSet::BagSet::const_iterator m_cursor;
  bool m_walk;
};

}  // namespace

// Every result is the one of the plain algorithm: start from every bag,
// intersect with the entry of each indexed term (no entry: nothing), then
// keep the bags matching the unindexed terms. Here the candidates are the
// bags of the smallest entry instead (or of the set when no term is
// indexed; the entries list only bags of the set); a candidate is kept when
// it is in every other entry and matches the unindexed terms. An entry that
// lists every bag of the set (a term every bag meets) needs no check; the
// other entries are ordered like the candidates, so their checks walk them
// beside the candidates, and the cost grows with the entries' sizes, not
// faster. Nothing is copied but the answer.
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
  std::vector<Membership> checks;
  for (auto other = entries.begin() + (entries.empty() ? 0 : 1); other != entries.end(); ++other) {
    // An entry as large as the set lists every bag: it holds every candidate.
    if ((*other)->size() == m_bags.size()) continue;
    checks.emplace_back(**other, candidates.size());
  }
  if (checks.empty() && unindexed.empty()) {
    // Every candidate is an answer: the set's copy takes its shape as it is.
    result = candidates;
    return !result.empty();
  }
  for (const BagPtr& bag : candidates) {
    if (!std::all_of(checks.begin(), checks.end(), [&](Membership& in) { return in.has(bag); })) continue;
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
