#ifndef ZEPLIBHELPER_OCICONFIG_H
#define ZEPLIBHELPER_OCICONFIG_H

// OCI_Config: the ORB, BOA and SSL start-up stages. A host runs them around
// the ORB's own start-up, once per process, on its start-up thread:
//
//   OBProperties::init();                       // and the host's own properties
//   CORBA_Init::AddSocksProperty();
//   OCI_Config::Initialize_BeforeORBInit(args, registry, OCI_Config::ServerType_Client);
//   CORBA::ORB_var orb = CORBA_ORB_init(argc, argv);
//   OCI_Config::Initialize_BeforeBOAInit(args, registry);
//   CORBA::BOA_var boa = orb->BOA_init(argc, argv, "omniORB4_BOA");
//   OCI_Config::Initialize_AfterORBBOAInit(args, registry, orb, boa);
//
// Settings (option of `args` / registry value of `registry`): "protocol" /
// "CommunicationProtocol" ("ssl", "mixed", else plain IIOP), "ipv4_server",
// "ipv6_server" ("false" switches a stack off), "ssl_certdir" /
// "SSLCertDirectory", "ssl_mycertificate" / "SSLCertificate",
// "ssl_trustedcertificate" / "SSLTrustCertificate" (";"-separated),
// "ssl_mykey" / "SSLKey", "ssl_mykey_passphrase" / "SSLPassphrase" (the name
// of a file in the certificate folder holding the key's pass phrase). Each is
// looked up in the command line held by VLE_CMDLINE, then in `args`, then in
// the registry view.
//
// The stages write ORB properties (orb/obproperties.h): the connectors in the
// first stage, the acceptors in the second. omniORB fixes its endpoints and
// its SSL context when the ORB is created, so the first stage also writes the
// acceptor properties and, when SSL is asked for, loads omniORB's SSL
// transport (the plug-in libzeporbssl.so; Exception_LoadingFile names it when
// it cannot be loaded), reads the SSL settings, exports VLE_SSL_JVMOPTIONS and
// installs the SSL context. A process that asks for no SSL never loads the
// transport. A failure of that
// set-up does not leave the first stage: the ORB then starts without SSL, and
// the failure is raised by Initialize_AfterORBBOAInit, the stage that reports
// SSL failures (Exception_MissingArgument, Exception_LoadingFile,
// FSSL_Manager::BadCertificate, BadKey, BadCipher; the _Server form turns them
// into SIServerException code 3 with messages 61834 to 61838).
//
// All operations are static and return true when they return; they are not
// guarded against concurrent calls.

#include <omniORB4/CORBA.h>

#include <dunlib/containers.h>
#include <dunlib/paramlineargs.h>
#include <dunlib/registry.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class OCI_Config {
 public:
  // 0 configures nothing; any other value configures. Clients pass 2.
  enum ServerType { ServerType_None = 0, ServerType_Server = 1, ServerType_Client = 2 };

  // An SSL setting, or the pass-phrase file's name, is empty.
  struct Exception_MissingArgument {
    Dunlib400::SWCharString optionName;
  };
  // An SSL file could not be read (detail: the file error, or empty).
  struct Exception_LoadingFile {
    Dunlib400::SWCharString path;
    Dunlib400::SWCharString detail;
  };

  OCI_Config& operator=(const OCI_Config&) { return *this; }

  static bool Initialize_BeforeORBInit(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry& registry,
                                       ServerType type);
  static bool Initialize_BeforeORBInit(const Dunlib400::CParamLineArgs& args, ServerType type);
  static bool Initialize_BeforeBOAInit(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry& registry);
  static bool Initialize_BeforeBOAInit(const Dunlib400::CParamLineArgs& args);
  static bool Initialize_AfterORBBOAInit(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry& registry,
                                         CORBA::ORB_var orb, CORBA::BOA_var boa);
  static bool Initialize_AfterORBBOAInit(const Dunlib400::CParamLineArgs& args, CORBA::ORB_var orb,
                                         CORBA::BOA_var boa);
  // As Initialize_AfterORBBOAInit; the SSL failures become SIServerException.
  static bool Initialize_AfterORBBOAInit_Server(const Dunlib400::CParamLineArgs& args,
                                                const Dunlib400::Registry& registry, CORBA::ORB_var orb,
                                                CORBA::BOA_var boa);
  static bool Initialize_AfterORBBOAInit_Server(const Dunlib400::CParamLineArgs& args, CORBA::ORB_var orb,
                                                CORBA::BOA_var boa);

  // The protocol flags in the connector view (what the process may use to
  // connect) or the acceptor view (what it offers). `registry` may be null.
  static void readProtocolSettings(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                                   bool connectorView, bool& useSSL, bool& useIPv4, bool& useIPv6);

  // Compares the addresses of this machine's host name and canonical name;
  // a mismatch is reported, nothing fails.
  static void checkHostNameConsistency();
  // The comparison itself, on addresses already looked up.
  static void checkHostAddresses(const Dunlib400::SWCharString& hostName, const Dunlib400::SWCharString& canonicalName,
                                 const Dunlib400::SIArray<Dunlib400::SWCharString>& hostAddresses,
                                 const Dunlib400::SIArray<Dunlib400::SWCharString>& canonicalAddresses);
  // Message 65249 as an assertion report and an event-log record (category 28, message 35730).
  static void reportHostAddressMismatch(const Dunlib400::SWCharString& hostName,
                                        const Dunlib400::SWCharString& canonicalName,
                                        const Dunlib400::SIArray<Dunlib400::SWCharString>& hostAddresses,
                                        const Dunlib400::SIArray<Dunlib400::SWCharString>& canonicalAddresses);
};

}  // namespace Zeplibhelper400

#endif
