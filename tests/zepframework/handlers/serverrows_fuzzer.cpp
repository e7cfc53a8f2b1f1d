// A directory's server rows filed by AbstractServerHandler::buildServerInfo,
// then looked up and picked round robin with selectServerEx. The input (see
// fuzzinput.h) gives up to three builds, each a spec (kind, CMS, cluster)
// and up to eight rows: name and kind (a byte below 0x80 picks a known one),
// SI_SERVER_IS_ALIVE (none, 1, 0, true or any long), SI_DISABLED (none, true,
// false), an IOR text and a group. No server has failed, so nothing is probed.
//   - every filed bag has a name, SI_SERVER is that name, SI_APS_NAME and
//     SI_CLUSTER_NAME are its build's, and it is VALID exactly when it was
//     reported alive and not disabled, else INVALID;
//   - two bags never share server name, kind, CMS and cluster (a later row
//     replaces the earlier one);
//   - a lookup finds only valid bags of its kind, and as many picks as it
//     found give each of them once.

#include <zepframework/abstractserverhandler.h>
#include <zepframework/serverkinds.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <vector>

#include <dunlib/logcapture.h>

#include "serverhandlertest.h"
#include "support/fuzzinput.h"

namespace {

using namespace Dunlib400;
using namespace Zeplibhelper400;
using namespace serverhandlertest;

constexpr int32_t SI_SERVER_KIND = serverbags::SI_SERVER_KIND;
constexpr int32_t SI_SERVER_IS_ALIVE = serverbags::SI_SERVER_IS_ALIVE;
constexpr int32_t SI_CLUSTER_NAME = serverbags::SI_CLUSTER_NAME;
const char16_t* const kNames[] = {u"srv1", u"SRV1", u"srv2", u"h:6400", u""};
const char16_t* const kKinds[] = {u"pjs", u"PJS", u"fileserver", u""};
const char16_t* const kPlaces[] = {u"", u"cms1", u"CMS1:6400", u"cms1:06400", u"@c1", u"@C1"};

void Check(bool ok) {
  if (!ok) std::abort();
}

SWCharString TextOf(const CPropWireObject& bag, int32_t id) {
  SWCharString text;
  int32_t flags = 0;
  return bag.isStringProp(id) && bag.GetProperty(id, text, flags) ? text : SWCharString();
}

SWCharString Pick(ZepTest::FuzzInput& input, const char16_t* const* known, size_t count, uint8_t lengthMask) {
  const uint8_t pick = input.byte();
  return pick < 0x80 ? SWCharString(known[pick % count]) : SWCharString(input.text(lengthMask));
}

struct Filed {
  bool valid;
  SWCharString cms, cluster;
};

CPropWireObject::Ptr ReadRow(ZepTest::FuzzInput& input, bool& valid) {
  CPropWireObject::Ptr row = serverbags::NewBag();
  row->SetProperty(serverbags::SI_NAME, Pick(input, kNames, std::size(kNames), 0x1F));
  row->SetProperty(SI_SERVER_KIND, Pick(input, kKinds, std::size(kKinds), 0x0F));
  bool reportedAlive = false;
  switch (input.byte() % 5) {
    case 0:
      break;
    case 1:
      row->SetProperty(SI_SERVER_IS_ALIVE, int32_t{1});
      reportedAlive = true;
      break;
    case 2:
      row->SetProperty(SI_SERVER_IS_ALIVE, int32_t{0});
      break;
    case 3:
      row->SetProperty(SI_SERVER_IS_ALIVE, true);
      reportedAlive = true;
      break;
    default: {
      const auto number = static_cast<int32_t>(input.word());
      row->SetProperty(SI_SERVER_IS_ALIVE, number);
      reportedAlive = number == 1;
    }
  }
  const uint8_t disabled = input.byte() % 3;
  if (disabled > 0) row->SetProperty(SI_DISABLED, disabled == 1);
  const uint8_t extras = input.byte();
  if (extras & 1) row->SetProperty(SI_SERVER_IOR, SWCharString(input.text(0x3F)));
  if (extras & 2) row->SetProperty(SI_GROUP_ID, static_cast<int32_t>(input.byte()));
  valid = reportedAlive && disabled == 2;
  return row;
}

bool SameServer(const CPropWireObject& a, const CPropWireObject& b) {
  const auto same = [&](int32_t id) { return TextOf(a, id).equalsNoCase(TextOf(b, id)); };
  return same(SI_SERVER) && same(SI_SERVER_KIND) && same(SI_CLUSTER_NAME) &&
         CMSComparator(TextOf(a, SI_APS_NAME), TextOf(b, SI_APS_NAME)) == 0;
}

void CheckPicks(AbstractServerHandler& handler, const ServerSpec::Ptr& lookup) {
  QBSet::BagSet found;
  if (!handler.queryServer(lookup, true, found)) return;
  for (const QBSet::BagPtr& bag : found) {
    Check(Validity(*bag) == AbstractServerHandler::VALID);
    Check(TextOf(*bag, SI_SERVER_KIND).equalsNoCase(lookup->getKind()));
  }
  QBSet::BagSet picked;
  for (size_t n = 0; n < found.size(); ++n) {
    const QBSet::BagPtr bag = handler.selectServerEx(found, lookup->getKind());
    Check(bag && found.count(bag) == 1 && picked.insert(bag).second);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SLogCapture capture;  // lookups without name or kind are reported
  ZepTest::FuzzInput input(data, size);
  AbstractServerHandler::Ptr handler(new AbstractServerHandler());
  std::map<const CPropWireObject*, Filed> filed;
  std::vector<ServerSpec::Ptr> lookups;

  for (uint8_t builds = input.byte() % 3 + 1; builds > 0; --builds) {
    const SWCharString kind = Pick(input, kKinds, std::size(kKinds), 0x0F);
    const SWCharString cms = Pick(input, kPlaces, std::size(kPlaces), 0x1F);
    const SWCharString cluster = Pick(input, kPlaces, std::size(kPlaces), 0x1F);
    ServerSpec::Ptr spec(new ServerSpec(u"", kind, cms, cluster));
    FakeDirectory::Ptr directory(new FakeDirectory());
    std::vector<bool> validity;
    for (uint8_t rows = input.byte() % 9; rows > 0; --rows) {
      bool valid = false;
      directory->bags.push_back(ReadRow(input, valid));
      validity.push_back(valid);
    }
    IDirectory::Ptr asked(directory);
    handler->buildServerInfo(spec, u"", asked);
    for (size_t i = 0; i < validity.size(); ++i)
      filed[directory->bags[i].get()] = Filed{validity[i], spec->getCMS(), spec->getCluster()};
    lookups.push_back(spec);
  }

  QBSet::BagSet cached;
  handler->getServers()->bags(cached);
  for (const QBSet::BagPtr& bag : cached) {
    const auto row = filed.find(bag.get());
    Check(row != filed.end());
    const SWCharString name = TextOf(*bag, serverbags::SI_NAME);
    Check(!name.isEmpty() && TextOf(*bag, SI_SERVER) == name);
    Check(TextOf(*bag, SI_APS_NAME) == row->second.cms &&
          TextOf(*bag, SI_CLUSTER_NAME) == row->second.cluster);
    Check(Validity(*bag) == (row->second.valid ? AbstractServerHandler::VALID : AbstractServerHandler::INVALID));
    if (TextOf(*bag, SI_SERVER_KIND) == SWCharString(ServerKinds::CMS)) continue;
    for (const QBSet::BagPtr& other : cached) Check(other == bag || !SameServer(*bag, *other));
  }
  for (const ServerSpec::Ptr& lookup : lookups)
    if (!lookup->getKind().isEmpty()) CheckPicks(*handler, lookup);
  return 0;
}
