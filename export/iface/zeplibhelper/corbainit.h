#ifndef ZEPLIBHELPER_CORBAINIT_H
#define ZEPLIBHELPER_CORBAINIT_H

// CORBA_Init: whether the process's ORB exists, and the SOCKS servers of the
// registry (SocksServerRegistry) as the ORB property
// "ooc.orb.inboundSocksServer":
//
//   socks://<entry>&<entry>...   entry: "5;" user ":" password "@" host ":" port
//                                       (version 5 with authentication)
//                                       "5;" host ":" port, "4;" host ":" port
//
// AddSocksProperty runs after OBProperties::init and before CORBA_ORB_init.
// Its failures are assertion reports, never exceptions; the password reaches
// only the property. omniORB does not route through SOCKS: the property is
// kept for the record and one warning (event-log category 28, message 35731)
// says that connections go direct.

namespace Zeplibhelper400 {

class CORBA_Init {
 public:
  CORBA_Init() = default;
  ~CORBA_Init() = default;
  CORBA_Init& operator=(const CORBA_Init&) { return *this; }

  static bool WasInitialized();
  static void AddSocksProperty();
};

}  // namespace Zeplibhelper400

#endif
