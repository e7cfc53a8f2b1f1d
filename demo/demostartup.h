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

#include <dunlib/csisocket.h>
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

// A TCP port of the address host names (the system's pick for port 0), kept
// for this program while the object lives: its socket stays bound, with
// address reuse on, and never listens, so the system hands the port to no
// other socket while a listener of this program that reuses addresses binds
// and serves it. port() is 0 when there is none.
class PortHold {
 public:
  explicit PortHold(const char16_t* host);
  ~PortHold();
  PortHold(const PortHold&) = delete;
  PortHold& operator=(const PortHold&) = delete;

  uint16_t port() const { return port_; }

 private:
  Dunlib400::CSISocket::Handle socket_ = Dunlib400::CSISocket::INVALID_HANDLE;
  uint16_t port_ = 0;
};

}  // namespace ZepDemo

#endif
