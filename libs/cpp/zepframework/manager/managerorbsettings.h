#ifndef ZEPFRAMEWORK_MANAGERORBSETTINGS_H
#define ZEPFRAMEWORK_MANAGERORBSETTINGS_H

// The ORB properties the service manager starts its ORB with, read from the
// KVR values (kvrregistry.h). omniORB takes every setting when the ORB is
// created, so the time-out, the client policies and the BOA model become
// properties as well (orb/obpropertynames.h) and all are set before the one
// CORBA_ORB_init.
//
//   connection (set before the SOCKS property and the first start-up stage):
//     ooc.boa.numeric             "false" when NumericIP is "false" (any case), else "true"
//     ooc.boa.add_iiop_acceptor   from IPv4Server the same way; unset while it is empty
//     ooc.boa.add_iiop_acceptor6  from IPv6Server the same way
//     ooc.orb.connectionPool      ConnectionPool; "5" when empty or a number above 100,
//                                 any other text unchanged
//   policies (set after the first stage):
//     ooc.orb.server_timeout, ooc.orb.client_timeout  (T / 1000) * 2 seconds, when T > 0
//     ooc.policy.timeout          T in milliseconds, when T > 0
//     ooc.policy.connect_timeout  P in milliseconds (below)
//     ooc.policy.connection_pool  the pool as a number: 5 unless ConnectionPool reads
//                                 as a number from 1 to 100
//     ooc.boa.conc_model          "thread_pool" with ooc.boa.thread_pool N, else
//                                 "thread_per_request"
//
// T is ConnectionTimeout in milliseconds: 600000 unless it reads as an
// unsigned decimal number of 0 (no time-out) or 30000 and more. N is
// ThreadPoolSize as a signed decimal number: empty, 0 or text that is not a
// number means no pool; below 12 or above 150 becomes 32.
//
// probeTimeoutMs is P, the time-out of each liveness check and narrow of
// re-validation and server selection: ProbeTimeout in milliseconds, 3000
// unless it reads as an unsigned decimal number above 0, and never above T
// (when T is not 0).

#include <cstdint>

#include <dunlib/registry.h>
#include <orb/obproperties.h>

namespace Zeplibhelper400 {

struct ManagerOrbSettings {
  static constexpr uint32_t DEFAULT_PROBE_TIMEOUT_MS = 3000;

  OBPropertyMap connection;
  OBPropertyMap policies;
  uint32_t probeTimeoutMs = DEFAULT_PROBE_TIMEOUT_MS;
};

ManagerOrbSettings ReadManagerOrbSettings(const Dunlib400::Registry& kvr);

}  // namespace Zeplibhelper400

#endif
