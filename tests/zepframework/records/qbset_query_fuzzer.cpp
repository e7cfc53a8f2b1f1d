// QBSet::query on a fixed set of server bags (strings, bools, longs, a double,
// member lists: nested, without SI_TOTAL, or with a count far past their
// members) with terms read from the input (see fuzzinput.h): each term a
// property id, then a byte below 0x80 picking one of the bags' values (its
// case flipped when odd) or else a text. Then the input names a bag that is
// removed, and the terms are asked again.
//   - a set indexed on every id (comparing without case) answers as the same
//     bags without indexes, before and after the removal;
//   - a set indexed with CMSComparator answers only bags of the set;
//   - a one-term get finds a bag of the query's answer, or nothing when it
//     is empty.

#include <zepframework/qbset.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include <dunlib/logcapture.h>

#include "serverbags.h"
#include "support/fuzzinput.h"

namespace {

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace serverbags;

constexpr int32_t SI_ID = 2;
constexpr int32_t SI_APS_NAME = 183;
constexpr int32_t SI_GROUP_ID = 670;
const int32_t kIds[] = {SI_NAME, SI_SERVER_KIND, SI_SERVER_IS_ALIVE, SI_SERVER_VALID, SI_HOSTED_SERVICES,
                        SI_CLUSTER_NAME, SI_APS_NAME, SI_GROUP_ID, SI_DESCRIPTION, SI_ID};
const char16_t* const kValues[] = {u"srv1", u"SRV2", u"srv3", u"pjs", u"aps", u"1", u"0", u"2", u"-7",
                                   u"InfoStore", u"Logon", u"Batch", u"@c1", u"cms1:6400", u"cms1", u"cms1:6401",
                                   u"h:x", u"", u"2.5", u"2147483647"};

void Check(bool ok) {
  if (!ok) std::abort();
}

std::vector<QBSet::BagPtr> Servers() {
  std::vector<QBSet::BagPtr> bags;
  const auto server = [&](int32_t id, const char16_t* name, const char16_t* kind) {
    QBSet::BagPtr bag = NewBag();
    bag->SetProperty(SI_ID, id);
    bag->SetProperty(SI_NAME, SWCharString(name));
    if (kind) bag->SetProperty(SI_SERVER_KIND, SWCharString(kind));
    bags.push_back(bag);
    return bag;
  };
  QBSet::BagPtr srv1 = server(1, u"srv1", u"pjs");
  srv1->SetProperty(SI_SERVER_IS_ALIVE, true);
  srv1->SetProperty(SI_SERVER_VALID, int32_t{0});
  srv1->SetProperty(SI_APS_NAME, SWCharString(u"cms1:6400"));
  PutList(*srv1, SI_HOSTED_SERVICES, {u"InfoStore", u"Logon"});
  QBSet::BagPtr srv2 = server(2, u"SRV2", u"aps");
  srv2->SetProperty(SI_SERVER_IS_ALIVE, false);
  srv2->SetProperty(SI_APS_NAME, SWCharString(u"CMS1"));
  srv2->SetProperty(SI_GROUP_ID, int32_t{-7});
  auto nested = PutList(*srv2, SI_HOSTED_SERVICES, {u"Logon"});
  PutList(*nested, MemberId(2), {u"Batch"});
  nested->SetPropLong(SI_TOTAL, 2, 0);
  QBSet::BagPtr srv3 = server(3, u"srv3", nullptr);
  srv3->SetProperty(SI_CLUSTER_NAME, SWCharString(u"@c1"));
  srv3->SetProperty(SI_APS_NAME, SWCharString(u"cms1:6401"));
  PutList(*srv3, SI_HOSTED_SERVICES, {})->SetPropLong(SI_TOTAL, 2147483647, 0);
  QBSet::BagPtr uncounted = server(4, u"srv1", u"PJS");
  uncounted->SetProperty(SI_DESCRIPTION, 2.5);
  uncounted->SetPropBag(SI_HOSTED_SERVICES, 0)->SetPropString(MemberId(1), u"InfoStore", 0);
  uncounted->SetProperty(SI_APS_NAME, SWCharString(u"h:x"));
  QBSet::BagPtr empty = server(5, u"", u"");
  empty->SetProperty(SI_SERVER_VALID, int32_t{2147483647});
  return bags;
}

SWCharString FlipCase(const SWCharString& text) {
  std::u16string flipped(text.view());
  for (char16_t& c : flipped)
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) c ^= 0x20;
  return SWCharString(std::move(flipped));
}

QBSet::BagSet Answer(const QBSet& set, const QBQuery::Ptr& query) {
  QBSet::BagSet result;
  Check(set.query(query, result) == !result.empty());
  return result;
}

void CheckAnswers(const QBSet& plain, const QBSet& indexed, const QBSet& cms, const QBQuery::Ptr& query) {
  const QBSet::BagSet answer = Answer(plain, query);
  Check(Answer(indexed, query) == answer);
  for (const QBSet::BagPtr& bag : Answer(cms, query)) Check(cms.contains(bag));
  const QBQuery::Terms& terms = query->terms();
  if (terms.size() != 1) return;
  const QBSet::BagPtr got = plain.get(terms.begin()->first, terms.begin()->second);
  Check(got ? answer.count(got) == 1 : answer.empty());
}

// The three sets over the same bags, made once.
struct Sets {
  Sets() : cms(SIArray<int32_t>{SI_APS_NAME, SI_CLUSTER_NAME}, SIArray<QBComparator>{CMSComparator, CMSComparator}) {
    for (int32_t id : kIds) indexed.addIndex(id, CaseInsensComparator);
    for (const QBSet::BagPtr& bag : Servers()) {
      Check(plain.add(bag) == indexed.add(bag));
      cms.add(bag);
    }
  }
  QBSet plain, indexed, cms;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SLogCapture capture;  // unreadable values are reported
  static const Sets sets;
  ZepTest::FuzzInput input(data, size);

  QBQuery::Ptr query(new QBQuery());
  for (uint8_t n = input.byte() % 5; n > 0; --n) {
    const int32_t id = kIds[input.byte() % std::size(kIds)];
    const uint8_t pick = input.byte();
    if (pick < 0x80) {
      const SWCharString value(kValues[pick % std::size(kValues)]);
      query->addTerm(id, pick & 1 ? FlipCase(value) : value);
    } else {
      query->addTerm(id, SWCharString(input.text(0x1F)));
    }
  }
  CheckAnswers(sets.plain, sets.indexed, sets.cms, query);

  QBSet::BagSet bags;
  sets.plain.bags(bags);
  const QBSet::BagPtr gone = *std::next(bags.begin(), input.byte() % bags.size());
  QBSet plain(sets.plain), indexed(sets.indexed), cms(sets.cms);
  plain.remove(gone);
  indexed.remove(gone);
  cms.remove(gone);
  Check(plain.size() == indexed.size() && plain.size() + 1 == sets.plain.size());
  CheckAnswers(plain, indexed, cms, query);
  return 0;
}
