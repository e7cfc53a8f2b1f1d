/*
 * Compares texts without regard to case; for a CMS, host and port are compared instead of the raw
 * text.
 */
#include "zepframework/comparators.h"

#include <dunlib/csisocket.h>
#include <zepframework/serverspec.h>

namespace Zeplibhelper400 {

int defaultComparator(const Dunlib400::SWCharString& a, const Dunlib400::SWCharString& b) {
  return a.compareNoCase(b);
}

int CaseInsensComparator(const Dunlib400::SWCharString& a, const Dunlib400::SWCharString& b) {
  return a.compareNoCase(b);
}

namespace {

struct CMSKey {
  Dunlib400::SWCharString host;
  int32_t port = -1;
};

// A text that does not split (a bad port or name) is its own host with port -1.
CMSKey SplitCMS(const Dunlib400::SWCharString& text) {
  CMSKey key;
  if (Dunlib400::CSISocket::splitNamePortDetailed(text, key.host, key.port) != Dunlib400::CSISocket::SPLIT_OK) {
    key.host = text;
    key.port = -1;
  } else if (key.port < 0) {
    // A missing port becomes the default one, so a host alone equals the same host written with
    // that port.
    key.port = ServerSpec::DEFAULT_PORT;
  }
  return key;
}

}  // namespace

int CMSComparator(const Dunlib400::SWCharString& a, const Dunlib400::SWCharString& b) {
  if (a.equalsNoCase(b)) return 0;
  const CMSKey first = SplitCMS(a);
  const CMSKey second = SplitCMS(b);
  // The port decides before the host: b with port 1 sorts below a with port 2. Texts that do not
  // split carry -1 and come before those that do.
  if (first.port != second.port) return first.port < second.port ? -1 : 1;
  return first.host.compareNoCase(second.host);
}

}  // namespace Zeplibhelper400
