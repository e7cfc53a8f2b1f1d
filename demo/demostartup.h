#ifndef ZEPDEMO_DEMOSTARTUP_H
#define ZEPDEMO_DEMOSTARTUP_H

// The start-up both demo programs share, in the order a host runs it:
//
//   ZepDemo::UtilityScope utilities;               // logger and message texts
//   ZepDemo::DemoOrb orb = ZepDemo::StartOrb(argc, argv, OCI_Config::ServerType_Client);
//   ...
//   ZepDemo::StopOrb(orb);                         // on the main thread
//
// StartOrb runs the library's stages around the ORB's and BOA's own
// start-up, reading the settings from the program's arguments and the
// registry key "Software/Velmarch/KVR". Unless the arguments name an
// -ORBendPoint, the ORB listens on the given host only, 127.0.0.1 unless told
// (SSL when the settings ask for it). Every call of the process gives up
// after kCallTimeoutMs.
//
// Failures pass to the caller: CORBA exceptions, the SSL failures of the
// last stage (ociconfig.h), for a server as Dunlib400::SIServerException;
// StartupFailureText names them.

#include <cstdint>
#include <string>

#include <omniORB4/CORBA.h>

#include <zeplibhelper/ociconfig.h>

namespace ZepDemo {

constexpr const char* kCallTimeoutMs = "10000";

// SLogger and SResManager from construction to destruction; the settings
// come from the environment (ZEP_TRACE, ZEP_EVENTLOG, ZEP_RESOURCE_DIR...).
class UtilityScope {
 public:
  UtilityScope();
  ~UtilityScope();
  UtilityScope(const UtilityScope&) = delete;
  UtilityScope& operator=(const UtilityScope&) = delete;
};

struct DemoOrb {
  CORBA::ORB_var orb;
  CORBA::BOA_var boa;
};

DemoOrb StartOrb(int argc, char** argv, Zeplibhelper400::OCI_Config::ServerType type,
                 const char16_t* host = u"127.0.0.1");

// Destroys the BOA, then the ORB, when there are; never call it inside an upcall.
void StopOrb(DemoOrb& orb);

// The text of the failure of StartOrb being handled; call it in a catch block.
std::string StartupFailureText();

// The address family (Dunlib400::CSISocket::FAMILY_IPV4 or FAMILY_IPV6) of
// the address host names, IPv4 first; 0 when it names none.
int32_t HostFamily(const char16_t* host);

// A TCP port of the address host names that no socket is bound to now (the
// system's pick for port 0); 0 when there is none.
uint16_t UnusedPort(const char16_t* host);

}  // namespace ZepDemo

#endif
