/*
 * Finds out where a server can be reached by turning its factory object into a reference string
 * and reading the endpoints listed in it. Plain endpoints are preferred, and SSL ones serve only
 * when there are none. Each endpoint's host is then resolved to its addresses, which keep the
 * endpoint's port. The caller's host and endpoints are written only after every step has worked.
 */
#include "zeplibhelper/boaendpoints.h"

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>

#include "iorprofiles.h"
#include "zeplibhelper/textconversion.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;

namespace {

// The factory's endpoints of one kind (plain or SSL), as its reference lists them.
std::vector<IPAddress> FindAcceptors(const std::vector<detail::IORAddress>& addresses, bool ssl) {
  std::vector<IPAddress> found;
  for (const detail::IORAddress& entry : addresses)
    if (entry.ssl == ssl)
      found.emplace_back(ToWideString(entry.address.host.c_str()), static_cast<uint16_t>(entry.address.port),
                         entry.address.family);
  return found;
}

bool ResolveAcceptorHosts(const std::vector<IPAddress>& acceptors, SWCharString& host,
                          std::vector<IPAddress>& resolved) {
  for (const IPAddress& acceptor : acceptors) {
    Dunlib400::SIArray<SWCharString> addresses;
    // One host that does not resolve fails the whole call, even when others did.
    if (!CSISocket::getipaddresses(acceptor.GetHost(), addresses, acceptor.GetFamily()) || addresses.empty())
      return false;
    SWCharString canonical;
    // The first canonical name found is kept. Finding none is no failure: host then stays empty.
    if (host.isEmpty() && CSISocket::getcanonicalname(acceptor.GetHost(), canonical)) host = canonical;
    for (const SWCharString& address : addresses) {
      // An endpoint that names no family takes it from the form of each resolved address. A host
      // with two addresses on port 6400 yields two entries, both with port 6400.
      const int32_t family = acceptor.GetFamily() != CSISocket::FAMILY_UNSPEC ? acceptor.GetFamily()
                                                                                : detail::FamilyOfHostText(address);
      resolved.emplace_back(address, acceptor.GetPort(), family);
    }
  }
  return true;
}

std::vector<detail::IORAddress> FactoryAddresses(CORBA::Object_ptr factory) {
  int argc = 0;
  CORBA::ORB_var orb = CORBA::ORB_init(argc, nullptr);  // the process's ORB
  CORBA::String_var text = orb->object_to_string(factory);
  return detail::ReadIORAddresses(text.in());
}

}  // namespace

bool GetBOAHostAndPort(CORBA::BOA_ptr boa, CORBA::Object_ptr factory, SWCharString& host,
                       std::vector<IPAddress>& endpoints) {
  // The boa is only tested for nil; the addresses come from the factory alone.
  if (CORBA::is_nil(boa) || CORBA::is_nil(factory)) return false;
  std::vector<detail::IORAddress> addresses;
  try {
    addresses = FactoryAddresses(factory);
  } catch (const CORBA::Exception&) {
    return false;
  }
  std::vector<IPAddress> acceptors = FindAcceptors(addresses, false);
  if (acceptors.empty()) acceptors = FindAcceptors(addresses, true);
  if (acceptors.empty()) {
    Dunlib400::SAssert(__FILE__, __LINE__, u"false",
                       u"How is this server bound to the orb?  There isn't an acceptor for it.");
    return false;
  }
  SWCharString foundHost;
  std::vector<IPAddress> resolved;
  if (!ResolveAcceptorHosts(acceptors, foundHost, resolved)) return false;
  endpoints = std::move(resolved);
  host = foundHost;
  return true;
}

}  // namespace Zeplibhelper400
