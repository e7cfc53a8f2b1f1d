#ifndef DUNLIB_SOCKSSERVERREGISTRY_H
#define DUNLIB_SOCKSSERVERREGISTRY_H

// The SOCKS servers through which the ORB reaches its peers, kept in the
// machine's hive below "Software/Velmarch/SocksServers" (a sub-key given to
// the constructor is appended). Each server is one sub-key, in order of
// creation; its text values:
//   "Version"         decimal (the ORB accepts 4 and 5)
//   "Host"            not empty
//   "Port"            decimal, 1 to 65535
//   "Authentication"  "1"/"true" or "0"/"false"/absent, without case
//   "UserName", "Password"
// The password is stored as given: the file's mode 0600 is its only guard.

#include <cstdint>

#include "dunlib/registry.h"

namespace Dunlib400 {

struct Registry_SocksServer {
  int32_t version = 0;
  SWCharString host;
  int32_t port = 0;
  bool authentication = false;
  SWCharString userName;
  SWCharString password;
};
using Registry_SocksServers = SIArray<Registry_SocksServer>;

class SocksServerRegistry : public CompanyRegistry {
 public:
  explicit SocksServerRegistry(const SWCharString& subKey = SWCharString());

  // The servers in registry order; empty when none is configured. Throws
  // SRegistryException naming the entry's key when an entry is malformed.
  Registry_SocksServers GetSocksServers() const;
};

}  // namespace Dunlib400

#endif
