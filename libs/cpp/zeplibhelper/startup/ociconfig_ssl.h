#ifndef ZEPLIBHELPER_OCICONFIG_SSL_H
#define ZEPLIBHELPER_OCICONFIG_SSL_H

// The SSL set-up of the start-up stages. omniORB needs the SSL context before
// the ORB exists, so the first stage runs the whole set-up (PrepareSslBeforeOrb)
// and keeps its outcome; the last stage (CompleteSslAfterOrb) raises a failure
// kept from then, or runs the set-up itself when the first stage did not.

#include <dunlib/paramlineargs.h>
#include <dunlib/registry.h>
#include <dunlib/swcharstring.h>

#include <orb/fssl.h>

namespace Zeplibhelper400::detail {

struct SslSettings {
  Dunlib400::SWCharString certDirectory;
  Dunlib400::SWCharString myCertificate;
  Dunlib400::SWCharString trustedCertificates;
  Dunlib400::SWCharString myKey;
  FSSL_PassPhrase passPhrase;
};

// Reads and checks the settings and the pass phrase, and exports VLE_SSL_JVMOPTIONS.
// Throws OCI_Config::Exception_MissingArgument and Exception_LoadingFile.
SslSettings ReadSslSettings(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                            const Dunlib400::SWCharString& protocolText);

void ExportSslJvmOptions(const Dunlib400::SWCharString& passPhraseFile, const Dunlib400::SWCharString& programName,
                         const Dunlib400::SWCharString& protocolText, const Dunlib400::SWCharString& certDirectory,
                         const Dunlib400::SWCharString& myCertificate,
                         const Dunlib400::SWCharString& trustedCertificates, const Dunlib400::SWCharString& myKey);

// Makes the SSL context of the settings and installs it. Throws
// Exception_LoadingFile and FSSL_Manager's exceptions.
void InitializeSsl(const SslSettings& settings);

// Throws Exception_LoadingFile (path, empty detail) when the plug-in cannot load the file.
FSSL_OctetSeq LoadCertificateFile(const Dunlib400::SWCharString& fileName, const Dunlib400::SWCharString& directory);

void PrepareSslBeforeOrb(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                         const Dunlib400::SWCharString& protocolText);
void CompleteSslAfterOrb(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                         const Dunlib400::SWCharString& protocolText);

}  // namespace Zeplibhelper400::detail

#endif
