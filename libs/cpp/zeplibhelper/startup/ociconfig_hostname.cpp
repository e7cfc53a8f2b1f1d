/*
 * Checks that the machine's host name and its canonical name lead to the same IP addresses, and
 * reports when they do not. checkHostNameConsistency gathers names and addresses,
 * checkHostAddresses compares them, and reportHostAddressMismatch builds the message. The outcome
 * shows only in trace, assert and log; nothing is returned to the caller.
 */
#include <zeplibhelper/ociconfig.h>

#include <algorithm>

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>

#include "startupmessageids.h"

namespace Zeplibhelper400 {

namespace {

using Dunlib400::SIArray;
using Dunlib400::SWCharString;

// Puts a blank before each address, so A and B give " A B" and an empty list gives an empty text.
SWCharString AddressList(const SIArray<SWCharString>& addresses) {
  SWCharString text;
  for (const SWCharString& address : addresses) {
    text += u' ';
    text += address;
  }
  return text;
}

}  // namespace

void OCI_Config::checkHostNameConsistency() {
  SWCharString canonicalName;
  SWCharString hostName;
  // Without both names there is nothing to compare, and names that differ only in case count as
  // the same; in these cases the check ends silently.
  if (!Dunlib400::CSISocket::gethostname(hostName)) return;
  if (!Dunlib400::CSISocket::getcanonicalname(hostName, canonicalName)) return;
  if (hostName.equalsNoCase(canonicalName)) return;
  SIArray<SWCharString> hostAddresses;
  SIArray<SWCharString> canonicalAddresses;
  const bool hostResolves = Dunlib400::CSISocket::getipaddresses(hostName, hostAddresses);
  Dunlib400::CSISocket::getipaddresses(canonicalName, canonicalAddresses);
  // A failed lookup counts as no address, whatever it left in the array, so checkHostAddresses
  // takes its first branch.
  if (!hostResolves) hostAddresses.clear();
  checkHostAddresses(hostName, canonicalName, hostAddresses, canonicalAddresses);
}

void OCI_Config::checkHostAddresses(const SWCharString& hostName, const SWCharString& canonicalName,
                                    const SIArray<SWCharString>& hostAddresses,
                                    const SIArray<SWCharString>& canonicalAddresses) {
  if (hostAddresses.empty()) {
    STRACE(0, u"Warning: The hostName %1 does not map to any ip address but the canonical name %2 does.", hostName,
           canonicalName);
    return;
  }
  // The host name has at least one address here, since the branch above has returned otherwise.
  if (canonicalAddresses.empty()) {
    STRACE(0, u"Warning: The canonical name %1 does not map to any ip address but the hostName %2 does.",
           canonicalName, hostName);
    return;
  }
  // Order does not matter: A, B matches B, A. The search runs only from host to canonical
  // addresses, so the length test is what catches A against A, B. Case is ignored because IPv6 hex
  // digits may be written either way.
  const bool sameLength = hostAddresses.size() == canonicalAddresses.size();
  const bool allFound =
      sameLength && std::all_of(hostAddresses.begin(), hostAddresses.end(), [&](const SWCharString& address) {
        return std::any_of(canonicalAddresses.begin(), canonicalAddresses.end(),
                           [&](const SWCharString& other) { return other.equalsNoCase(address); });
      });
  if (!allFound) reportHostAddressMismatch(hostName, canonicalName, hostAddresses, canonicalAddresses);
}

void OCI_Config::reportHostAddressMismatch(const SWCharString& hostName, const SWCharString& canonicalName,
                                           const SIArray<SWCharString>& hostAddresses,
                                           const SIArray<SWCharString>& canonicalAddresses) {
  Dunlib400::SResString message(Dunlib400::SResManager::LoadStringW(detail::kMsgHostAddressMismatch, 0));
  // The canonical name goes in before the host name, the reverse of this method's parameters; the
  // order has to fit the placeholders of the message text.
  message.AddParam(canonicalName.view())
      .AddParam(hostName.view())
      .AddParam(AddressList(hostAddresses).view())
      .AddParam(AddressList(canonicalAddresses).view());
  const SWCharString text = message.GetString();
  if (Dunlib400::ShouldAssert()) Dunlib400::SAssert(__FILE__, __LINE__, u"checkHostNameConsistency", text.view());
  Dunlib400::SLog(0, detail::kEventCategoryHostAddress, detail::kEventHostAddressMismatch, text);
}

}  // namespace Zeplibhelper400
