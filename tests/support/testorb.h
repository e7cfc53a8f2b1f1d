#ifndef ZEPTEST_TESTORB_H
#define ZEPTEST_TESTORB_H

// The ORB of a test process (a test binary or a peer it starts): listens on
// loopback only, bounds every call and connection attempt, and trusts typed
// references without asking the object first (no LocateRequest or _is_a on
// first use). omniORB has one ORB per process.

#include <omniORB4/CORBA.h>

namespace ZepTest {

constexpr const char* kCallTimeoutMs = "20000";

inline CORBA::ORB_ptr InitTestOrb() {
  const char* options[][2] = {
      {"endPoint", "giop:tcp:127.0.0.1:"},
      {"clientCallTimeOutPeriod", kCallTimeoutMs},
      {"clientConnectTimeOutPeriod", kCallTimeoutMs},
      {"verifyObjectExistsAndType", "0"},
      {nullptr, nullptr},
  };
  int argc = 0;
  return CORBA::ORB_init(argc, nullptr, "omniORB4", options);
}

// The process's test ORB with its BOA initialised, made on the first call
// and kept to the end: for a factory that needs the BOA, not a server loop.
inline CORBA::ORB_ptr SharedOrbWithBoa() {
  static CORBA::ORB_ptr orb = [] {
    CORBA::ORB_ptr o = InitTestOrb();
    int argc = 0;
    CORBA::BOA_var boa = o->BOA_init(argc, nullptr, "omniORB4_BOA");
    return o;
  }();
  return orb;
}

}  // namespace ZepTest

#endif
