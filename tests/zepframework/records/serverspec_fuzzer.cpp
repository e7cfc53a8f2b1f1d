// ServerSpec on any name, kind, CMS, cluster and criteria texts (see
// fuzzinput.h; a kind byte below 0x80 picks "aps", the other kinds are read):
//   - the CMS (and the name of an "aps" spec) is the text, or the text
//     without the ":6400" after its first ":"; normalising again changes
//     nothing;
//   - a CMS without ":" and the same CMS with ":6400" give equal specs;
//   - copies and assignments equal the spec, and toString holds each field.

#include <zepframework/serverkinds.h>
#include <zepframework/serverspec.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/fuzzinput.h"

namespace {

using Dunlib400::SWCharString;
using Zeplibhelper400::ServerKinds;
using Zeplibhelper400::ServerSpec;

void Check(bool ok) {
  if (!ok) std::abort();
}

// normalised is text, or text without the ":6400" that follows its first ":".
void CheckNormalised(const SWCharString& text, const SWCharString& normalised) {
  if (normalised == text) return;
  Check(text.find(u':') == normalised.length() && text == normalised + SWCharString(u":6400"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZepTest::FuzzInput input(data, size);
  const bool aps = input.byte() < 0x80;
  const SWCharString kind = aps ? SWCharString(ServerKinds::CMS) : SWCharString(input.text(0x0F));
  const SWCharString name(input.text(0x3F)), cms(input.text(0x3F)), cluster(input.text(0x1F));
  const SWCharString criteria(input.text(0x7F));

  ServerSpec::Ptr spec(new ServerSpec(name, kind, cms, cluster, criteria, input.byte() & 1));
  CheckNormalised(cms, spec->getCMS());
  if (kind == SWCharString(ServerKinds::CMS))
    CheckNormalised(name, spec->getName());
  else
    Check(spec->getName() == name);
  Check(spec->getKind() == kind && spec->getCluster() == cluster && spec->getCriteria() == criteria);

  ServerSpec::Ptr again(new ServerSpec(*spec));
  again->setCMS(spec->getCMS());
  again->setName(spec->getName());
  Check(again->equals(*spec) && again->getCMS() == spec->getCMS() && again->getName() == spec->getName());

  ServerSpec::Ptr withPort(new ServerSpec(name, kind, cms + SWCharString(u":6400"), cluster, criteria, true));
  Check(withPort->equals(*spec) == (cms.find(u':') == SWCharString::npos));

  ServerSpec::Ptr assigned(new ServerSpec(u"", u"", u""));
  *assigned = *spec;
  Check(assigned->equals(*spec));
  const SWCharString text = spec->toString();
  for (const SWCharString& field : {spec->getCMS(), spec->getCluster(), kind, spec->getName(), criteria})
    Check(text.find(field) != SWCharString::npos);
  return 0;
}
