/*
 * Exercises the indexed bag set on small server bags, often by asking the same terms with and
 * without an index and comparing the names found. Bags come from the builders below, go in through
 * add or addAll, and are asked for through the Query helper, which also checks the return value.
 * An index matches the value a bag had when it was added, by the index's own comparator; without
 * an index the present value is compared ignoring case. Log reports are captured and checked where
 * input is malformed or ambiguous.
 */
#include <zepframework/qbset.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../frameworktest.h"
#include "serverbags.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace serverbags;
using frameworktest::Report;

namespace {

int CaseSensitive(const SWCharString& a, const SWCharString& b) { return a.compare(b); }

std::string NameOf(const QBSet::BagPtr& bag) {
  SWCharString name;
  return bag->GetPropString(SI_NAME, name) ? ZepTest::Narrow(name) : "<unnamed>";
}

// A BagSet is ordered by pointer, which can differ from run to run, so the names are sorted before
// they are compared.
std::vector<std::string> Names(const QBSet::BagSet& bags) {
  std::vector<std::string> names;
  for (const QBSet::BagPtr& bag : bags) names.push_back(NameOf(bag));
  std::sort(names.begin(), names.end());
  return names;
}

// The flag query returns must agree with the result being non-empty, so each lookup made through
// here checks both.
std::vector<std::string> Query(const QBSet& set, const QBQuery::Terms& terms) {
  QBQuery::Ptr query(new QBQuery());
  for (const auto& [id, value] : terms) query->addTerm(id, value);
  QBSet::BagSet result;
  const bool any = set.query(query, result);
  EXPECT_EQ(any, !result.empty());
  return Names(result);
}

QBSet::BagPtr Server(const char16_t* name, const char16_t* kind, bool alive, int32_t valid,
                     std::initializer_list<const char16_t*> services) {
  QBSet::BagPtr bag = NewBag();
  bag->SetProperty(SI_NAME, SWCharString(name));
  bag->SetProperty(SI_SERVER_KIND, SWCharString(kind));
  bag->SetProperty(SI_SERVER_IS_ALIVE, alive);
  bag->SetProperty(SI_SERVER_VALID, valid);
  PutList(*bag, SI_HOSTED_SERVICES, services);
  return bag;
}

// srv1: pjs, alive, valid 0, services a and b.
// SRV2: aps, not alive, valid 2, services b and a nested list holding c.
// srv3: no kind, an empty service list, cluster @c1.
QBSet::BagSet ThreeServers() {
  QBSet::BagPtr srv1 = Server(u"srv1", u"pjs", true, 0, {u"a", u"b"});
  QBSet::BagPtr srv2 = Server(u"SRV2", u"aps", false, 2, {});
  // Member 2 is itself a list, so SI_TOTAL is raised by hand from 1 to 2; readers go by that count
  // and would otherwise stop before c.
  auto services = PutList(*srv2, SI_HOSTED_SERVICES, {u"b"});
  PutList(*services, MemberId(2), {u"c"});
  services->SetPropLong(SI_TOTAL, 2, 0);

  QBSet::BagPtr srv3 = NewBag();
  srv3->SetProperty(SI_NAME, SWCharString(u"srv3"));
  PutList(*srv3, SI_HOSTED_SERVICES, {});
  srv3->SetProperty(SI_CLUSTER_NAME, SWCharString(u"@c1"));
  return {srv1, srv2, srv3};
}

const std::vector<int32_t> kAllIds = {SI_NAME, SI_SERVER_KIND, SI_SERVER_IS_ALIVE, SI_SERVER_VALID,
                                      SI_HOSTED_SERVICES, SI_CLUSTER_NAME};

}  // namespace

TEST(QBSet, QueriesMatchTheSameWithAndWithoutIndexes) {
  struct Case {
    QBQuery::Terms terms;
    std::vector<std::string> expected;
  };
  // Capitals sort before small letters, so SRV2 comes first, as Names returns it.
  const std::vector<std::string> all = {"SRV2", "srv1", "srv3"};
  const Case cases[] = {
      {{}, all},
      {{{SI_NAME, u"SRV1"}}, {"srv1"}},
      {{{SI_NAME, u"srv2"}}, {"SRV2"}},
      {{{SI_SERVER_KIND, u"PJS"}}, {"srv1"}},
      {{{SI_SERVER_KIND, u"pjs"}, {SI_NAME, u"srv2"}}, {}},
      {{{SI_SERVER_KIND, u"aps"}, {SI_NAME, u"srv2"}}, {"SRV2"}},
      {{{SI_SERVER_KIND, u""}}, {}},
      {{{SI_HOSTED_SERVICES, u"a"}}, {"srv1"}},
      {{{SI_HOSTED_SERVICES, u"B"}}, {"SRV2", "srv1"}},
      {{{SI_HOSTED_SERVICES, u"c"}}, {"SRV2"}},
      {{{SI_HOSTED_SERVICES, u"d"}}, {}},
      {{{SI_HOSTED_SERVICES, u""}}, {}},
      {{{SI_SERVER_IS_ALIVE, u"1"}}, {"srv1"}},
      {{{SI_SERVER_IS_ALIVE, u"true"}}, {}},
      {{{SI_SERVER_IS_ALIVE, u"0"}}, {"SRV2"}},
      {{{SI_SERVER_VALID, u"2"}}, {"SRV2"}},
      {{{SI_SERVER_VALID, u"02"}}, {}},
      {{{SI_CLUSTER_NAME, u"@C1"}}, {"srv3"}},
      {{{SI_CLUSTER_NAME, u"@c1"}, {SI_HOSTED_SERVICES, u"a"}}, {}},
  };
  SLogCapture capture;
  QBSet plain;
  // Indexing all the ids makes each term go through an index here, while plain has to read the
  // bags; both must give the same names.
  QBSet indexed(kAllIds);
  for (const QBSet::BagPtr& bag : ThreeServers()) {
    EXPECT_TRUE(plain.add(bag));
    EXPECT_TRUE(indexed.add(bag));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.terms.size()) + " terms, first " +
                 (c.terms.empty() ? "" : ZepTest::Narrow(c.terms.begin()->second)));
    EXPECT_EQ(Query(plain, c.terms), c.expected);
    EXPECT_EQ(Query(indexed, c.terms), c.expected);
  }
  QBSet empty(kAllIds);
  EXPECT_TRUE(Query(empty, {}).empty());
  EXPECT_TRUE(capture.Assertions().empty());
}

TEST(QBSet, AnIndexMatchesByItsOwnComparator) {
  // The index separates SRV1 from srv1, so the first lookup misses. get follows the same
  // comparator and returns null on a miss.
  QBSet set(std::vector<int32_t>{SI_NAME}, std::vector<QBComparator>{CaseSensitive});
  set.addAll(ThreeServers());
  EXPECT_EQ(Query(set, {{SI_NAME, u"SRV1"}}), std::vector<std::string>{});
  EXPECT_EQ(Query(set, {{SI_NAME, u"srv1"}}), std::vector<std::string>{"srv1"});
  EXPECT_EQ(NameOf(set.get(SI_NAME, u"SRV2")), "SRV2");
  EXPECT_EQ(set.get(SI_NAME, u"srv2"), nullptr);
  // Unindexed terms ignore case.
  EXPECT_EQ(Query(set, {{SI_SERVER_KIND, u"APS"}}), std::vector<std::string>{"SRV2"});
}

TEST(QBSet, ComparatorArraysShorterThanTheIdsFallBackToTheDefault) {
  SLogCapture capture;
  // Three ids come with one comparator, which is reported once and does not stop the set from
  // being built.
  QBSet set(std::vector<int32_t>{SI_NAME, SI_SERVER_KIND, SI_NAME}, std::vector<QBComparator>{CaseSensitive});
  EXPECT_EQ(frameworktest::Reports(capture),
            (std::vector<Report>{
                {"QBSet", "size == comparatorSize", "The size of id list and comparator list should be equal"}}));
  set.addAll(ThreeServers());
  // The repeated SI_NAME kept its first, case-sensitive function; the kind got the default.
  EXPECT_EQ(Query(set, {{SI_NAME, u"SRV1"}}), std::vector<std::string>{});
  EXPECT_EQ(Query(set, {{SI_SERVER_KIND, u"PJS"}}), std::vector<std::string>{"srv1"});
}

TEST(QBSet, AddRefusesABagEqualByContent) {
  QBSet set(std::vector<int32_t>{SI_NAME});
  set.addAll(ThreeServers());
  // Differs from srv1 in letter case only: SRV1, PJS and A against srv1, pjs and a. Content
  // equality ignores case in strings, so add refuses it.
  QBSet::BagPtr twin = Server(u"SRV1", u"PJS", true, 0, {u"A", u"b"});
  EXPECT_TRUE(set.contains(twin));
  EXPECT_FALSE(set.add(twin));
  EXPECT_EQ(set.size(), 3u);

  // One property more, or a list in another order, is another bag.
  PutList(*twin, SI_HOSTED_SERVICES, {u"b", u"a"});
  EXPECT_FALSE(set.contains(twin));
  twin->SetProperty(SI_DESCRIPTION, SWCharString(u"extra"));
  EXPECT_TRUE(set.add(twin));
  EXPECT_FALSE(set.add(twin));
  EXPECT_EQ(set.size(), 4u);
}

TEST(QBSet, RemoveTakesTheBagOrOneEqualByContent) {
  QBSet set(std::vector<int32_t>{SI_NAME});
  const QBSet::BagSet servers = ThreeServers();
  set.addAll(servers);
  // Shares the name with srv1 but lacks its other properties, so it equals no bag and nothing is
  // removed.
  QBSet::BagPtr unknown = NewBag();
  unknown->SetProperty(SI_NAME, SWCharString(u"srv1"));
  set.remove(unknown);
  EXPECT_EQ(set.size(), 3u);

  // A separate object with the same content: removal finds srv3 by comparing, and drops srv3 from
  // the name index as well.
  QBSet::BagPtr copyOfSrv3(new CPropWireObject(set.get(SI_NAME, u"srv3").get(), TypeHolder::URL_VERSION_0));
  set.remove(copyOfSrv3);
  EXPECT_EQ(Names([&] { QBSet::BagSet b; set.bags(b); return b; }()), (std::vector<std::string>{"SRV2", "srv1"}));
  EXPECT_EQ(set.get(SI_NAME, u"srv3"), nullptr);

  // srv3 is already gone, so removeAll must accept a bag that is absent.
  set.removeAll(servers);
  EXPECT_EQ(set.size(), 0u);
}

TEST(QBSet, RemoveOfSeveralEqualCandidatesReportsAndTakesTheFirst) {
  QBSet set;
  QBSet::BagPtr a = NewBag(), b = NewBag();
  a->SetProperty(SI_NAME, SWCharString(u"x"));
  b->SetProperty(SI_NAME, SWCharString(u"y"));
  // Both are added while their names differ, since add would refuse the second if it already
  // equalled the first.
  set.add(a);
  set.add(b);
  b->SetProperty(SI_NAME, SWCharString(u"X"));  // now equal to a by content
  // The probe is neither object, so remove has to search by content and finds both.
  QBSet::BagPtr probe = NewBag();
  probe->SetProperty(SI_NAME, SWCharString(u"x"));
  SLogCapture capture;
  set.remove(probe);
  EXPECT_EQ(frameworktest::Reports(capture),
            (std::vector<Report>{{"QBSet", "results.GetCount() == 1",
                                  "There should only one matching object, actually find 2 matching objects"}}));
  QBSet::BagSet left;
  set.bags(left);
  ASSERT_EQ(left.size(), 1u);
  // The set goes by address, so the bag at the lower address is the one removed and the other
  // remains.
  EXPECT_EQ(*left.begin(), std::less<const void*>()(a.get(), b.get()) ? b : a);
}

TEST(QBSet, IndexesKeepTheValuesBagsHadWhenAdded) {
  QBSet set;
  QBSet::BagSet servers = ThreeServers();
  set.addAll(servers);
  set.addIndex(SI_NAME, defaultComparator);
  // Added before the index: not found through it.
  EXPECT_EQ(Query(set, {{SI_NAME, u"srv1"}}), std::vector<std::string>{});
  QBSet::BagPtr late = NewBag();
  late->SetProperty(SI_NAME, SWCharString(u"late"));
  set.add(late);
  EXPECT_EQ(Query(set, {{SI_NAME, u"LATE"}}), std::vector<std::string>{"late"});

  // A changed value stays listed under the old one; removing the bag takes
  // it out of that entry too.
  late->SetProperty(SI_NAME, SWCharString(u"renamed"));
  // The index still lists the bag under late, while NameOf reads its present name.
  EXPECT_EQ(Query(set, {{SI_NAME, u"late"}}), std::vector<std::string>{"renamed"});
  EXPECT_EQ(Query(set, {{SI_NAME, u"renamed"}}), std::vector<std::string>{});
  set.remove(late);
  EXPECT_EQ(Query(set, {{SI_NAME, u"late"}}), std::vector<std::string>{});
  EXPECT_EQ(set.size(), 3u);
}

TEST(QBSet, ContainsAllAndGet) {
  QBSet set(std::vector<int32_t>{SI_NAME});
  QBSet::BagSet servers = ThreeServers();
  QBSet::BagSet two(servers.begin(), std::next(servers.begin(), 2));
  set.addAll(two);
  EXPECT_TRUE(set.containsAll(two));
  EXPECT_TRUE(set.containsAll({}));
  EXPECT_FALSE(set.containsAll(servers));
  // One bag of the set and one outside it, so a single match is not enough.
  QBSet::BagSet other = {*two.begin(), *servers.rbegin()};
  EXPECT_FALSE(set.containsAll(other));
  EXPECT_EQ(set.get(SI_NAME, u"nobody"), nullptr);
  EXPECT_EQ(set.get(SI_NAME, u"SRV1"), set.get(SI_NAME, u"srv1"));
}

TEST(QBSet, CopiesOwnTheirIndexes) {
  QBSet::Ptr original(new QBSet(std::vector<int32_t>{SI_NAME}));
  original->addAll(ThreeServers());
  // The copy takes the bags and has its own index entries, so the changes below must not show in
  // original.
  QBSet::Ptr copy(new QBSet(*original));
  EXPECT_EQ(Query(*copy, {{SI_NAME, u"srv1"}}), std::vector<std::string>{"srv1"});
  QBSet::BagPtr extra = NewBag();
  extra->SetProperty(SI_NAME, SWCharString(u"extra"));
  extra->SetProperty(SI_SERVER_KIND, SWCharString(u"pjs"));
  copy->add(extra);
  copy->addIndex(SI_SERVER_KIND, defaultComparator);
  copy->remove(copy->get(SI_NAME, u"srv1"));
  EXPECT_EQ(Query(*original, {{SI_NAME, u"srv1"}}), std::vector<std::string>{"srv1"});
  EXPECT_EQ(Query(*original, {{SI_NAME, u"extra"}}), std::vector<std::string>{});
  // original has no kind index, so this reads the bags and finds srv1. The copy's kind index was
  // made after its bags were added and is empty, so extra is not found there though its kind is
  // pjs.
  EXPECT_EQ(Query(*original, {{SI_SERVER_KIND, u"pjs"}}), std::vector<std::string>{"srv1"});
  EXPECT_EQ(Query(*copy, {{SI_SERVER_KIND, u"pjs"}}), std::vector<std::string>{});

  QBSet assigned;
  assigned = *copy;
  // Three servers plus extra minus srv1 leave 3.
  EXPECT_EQ(assigned.size(), 3u);
  EXPECT_EQ(Query(assigned, {{SI_NAME, u"extra"}}), std::vector<std::string>{"extra"});
  // Assignment must leave the target's own reference count alone.
  EXPECT_EQ(assigned.getRefCount(), 1);
}

TEST(QBSet, UnreadableValuesAreReported) {
  struct Case {
    const char* name;
    void (*build)(CWireObject& bag);
    std::vector<Report> reports;
  };
  const Case cases[] = {
      {"double",
       [](CWireObject& bag) { bag.SetPropDouble(SI_HOSTED_SERVICES, 1.5, 0); },
       {{"QBSet", "false",
         "Property value can only be String, long, bool and property bag type, other types are not supported"}}},
      {"no count",
       [](CWireObject& bag) { bag.SetPropBag(SI_HOSTED_SERVICES, 0)->SetPropString(MemberId(1), u"a", 0); },
       {{"QBSet", "subBag->isExistingPropName(WP_SI_TOTAL_N)", "Only support SI_TOTAL format in the property bag"}}},
      {"missing member",
       [](CWireObject& bag) { PutList(bag, SI_HOSTED_SERVICES, {u"a"})->SetPropLong(SI_TOTAL, 2, 0); },
       {{"QBSet", "false", "Failed to get property 2 from property bag"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QBSet set(std::vector<int32_t>{SI_HOSTED_SERVICES});
    QBSet::BagPtr bag = NewBag();
    c.build(*bag);
    SLogCapture capture;
    EXPECT_TRUE(set.add(bag));
    std::vector<Report> expected = c.reports;
    // Adding to an index reads the value: the reader's own report comes first, then the one saying
    // that no value was found.
    expected.push_back({"QBSet", "bFound", "The property should exist: 2392"});
    EXPECT_EQ(frameworktest::Reports(capture), expected);
    // Cleared so that the second comparison holds only the reports of the set without an index,
    // which lack the bFound one.
    capture.Clear();
    QBSet plain;
    plain.add(bag);
    // In the missing member case member 1 does hold a, yet nothing is found: one failed read
    // discards the whole list.
    EXPECT_EQ(Query(plain, {{SI_HOSTED_SERVICES, u"a"}}), std::vector<std::string>{});
    EXPECT_EQ(frameworktest::Reports(capture), c.reports);
  }
}
