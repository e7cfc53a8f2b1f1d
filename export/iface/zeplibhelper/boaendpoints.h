#ifndef ZEPLIBHELPER_BOAENDPOINTS_H
#define ZEPLIBHELPER_BOAENDPOINTS_H

// GetBOAHostAndPort: the host name and the address and port pairs on which
// a server accepts requests for its factory object, read from the
// factory's reference: its plain IIOP endpoints, or its SSL endpoints when
// it has no plain one. Each endpoint's host is resolved to its addresses
// (in resolver order), each listed with the endpoint's port; `host` gets
// the canonical name of the first endpoint host that has one.
//
//   SWCharString host;
//   std::vector<IPAddress> endpoints;
//   if (GetBOAHostAndPort(boa, factory, host, endpoints)) ...
//
// False, with both outputs untouched, for a nil BOA or factory, a factory
// without endpoints (assertion report) or an endpoint host that does not
// resolve. Any ORB, as the ORB of the process, may call it from any thread.

#include <dunlib/swcharstring.h>
#include <omniORB4/CORBA.h>
#include <zeplibhelper/ipaddress.h>

#include <vector>

namespace Zeplibhelper400 {

// `factory` is the server's YORVFactory (any object reference will do).
bool GetBOAHostAndPort(CORBA::BOA_ptr boa, CORBA::Object_ptr factory, Dunlib400::SWCharString& host,
                       std::vector<IPAddress>& endpoints);

}  // namespace Zeplibhelper400

#endif
