#ifndef ZEPLIBHELPER_PARSEIOR_H
#define ZEPLIBHELPER_PARSEIOR_H

// Reading the network addresses out of a stringified object reference, and
// checking a central server's name against the servers a caller knows.
//
// ParseIOR appends, for each IIOP profile in order, the profile's address,
// then its alternate addresses (TAG_ALTERNATE_IIOP_ADDRESS), then its SSL
// addresses (the port of TAG_SSL_SEC_TRANS on the profile's host, and the
// addresses of a TLS transport in TAG_CSI_SEC_MECH_LIST). An address is
// listed once per call; a port of 0 (no plain listener) is not listed.
// Other profiles are skipped, among them the SSL profiles of other ORBs,
// whose tag is not known here. The family is taken from a trailing 16-bit
// family code where a profile or alternate address carries one (2 IPv4,
// 23 or 10 IPv6), else from the host text: an IPv6 or IPv4 literal gives its
// family, a host name FAMILY_UNSPEC.
//
//   std::list<CSISocket::Address> addresses;
//   ParseIOR(iorText, addresses);   // throws CORBA::INV_OBJREF, CORBA::MARSHAL
//
// Failures: a text that does not begin with "IOR:" (case matters) throws
// CORBA::INV_OBJREF; bad hexadecimal digits, a truncated or otherwise
// malformed encoding throw CORBA::MARSHAL. On a throw `addresses` is
// unchanged. No state; any thread.

#include <dunlib/containers.h>
#include <dunlib/csisocket.h>
#include <dunlib/narrowstring.h>
#include <dunlib/swcharstring.h>
#include <omniORB4/CORBA.h>

#include <list>

namespace Zeplibhelper400 {

// A null text does nothing.
void ParseIOR(const char* text, std::list<Dunlib400::CSISocket::Address>& addresses);

// Whether `name` (a cluster name, or a host with an optional port, default
// 6400) is one of `servers` (server name to IOR text): a cluster name is
// compared with `connectedName` without case; a host matches a server's
// name or, when the names may match, one of the addresses of its IOR. An IOR
// without the "IOR:" prefix is traced and skipped; CORBA::MARSHAL from a
// malformed IOR passes to the caller.
bool VerifyAPSConnection(const Dunlib400::SWCharStringCI& name, const Dunlib400::SWCharStringCI& connectedName,
                         const Dunlib400::SIMap<Dunlib400::SWCharStringCI, Dunlib400::SAnsiString>& servers);

}  // namespace Zeplibhelper400

#endif
