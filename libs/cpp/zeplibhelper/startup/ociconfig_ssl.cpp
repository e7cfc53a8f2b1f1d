/*
 * Gathers the SSL settings and the files they name, builds an SSL context from them and installs
 * it in the FSSL manager. RunSslSetup holds the fixed order: load the transport, read the
 * settings, then create and set the context. PrepareSslBeforeOrb runs it and keeps any exception
 * in g_outcome, which CompleteSslAfterOrb reads later under the same mutex. A missing setting ends
 * as Exception_MissingArgument, and a certificate or pass phrase file that cannot be used as
 * Exception_LoadingFile.
 */
#include "ociconfig_ssl.h"

#include <openssl/crypto.h>

#include <cctype>
#include <exception>
#include <memory>
#include <mutex>

#include <dunlib/dirpath.h>
#include <dunlib/env.h>
#include <dunlib/logger.h>
#include <dunlib/sfile.h>
#include <dunlib/stringhelper.h>

#include <zeplibhelper/ociconfig.h>
#include <zeplibhelper/textconversion.h>
#include <zeplibhelper/trustdecider.h>

#include "ociconfig_settings.h"

namespace Zeplibhelper400::detail {

namespace {

using Dunlib400::SWCharString;

// A file of exactly 65536 bytes is accepted. The test follows each chunk of up to 4096 bytes, so
// at most 69632 bytes are gathered before a longer file is refused.
constexpr size_t kMaxPassPhraseBytes = 64 * 1024;

SWCharString RequiredSetting(OciSetting setting, const Dunlib400::CParamLineArgs& args,
                             const Dunlib400::Registry* registry) {
  const SWCharString value = ReadOciSetting(setting, args, registry).value;
  // Tests the text and not found(), because an option given with an empty value counts as found.
  if (value.isEmpty()) throw OCI_Config::Exception_MissingArgument{OciOptionName(setting)};
  return value.trimmed();
}

// Cuts blanks at both ends and keeps those inside: for "  ab c" plus a newline, end goes from 7 to
// 6 and begin from 0 to 2, leaving "ab c". A text of blanks only becomes empty.
void TrimBlanks(std::string& text) {
  // The cast matters: std::isspace is undefined for a negative char, which bytes above 127 can be.
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  size_t end = text.size();
  while (end > 0 && blank(text[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && blank(text[begin])) ++begin;
  text = text.substr(begin, end - begin);
}

// The pass phrase file is only ever opened for reading.
FSSL_PassPhrase ReadPassPhrase(const SWCharString& path) {
  std::string text;
  try {
    Dunlib400::SFile file(path, Dunlib400::SFile::READ);
    char buffer[4096];
    while (size_t n = file.read(buffer, sizeof buffer)) {
      text.append(buffer, n);
      // Wipes the chunk as soon as it is copied. OPENSSL_cleanse is used because a compiler may
      // drop a plain memset on memory that is not read again.
      OPENSSL_cleanse(buffer, sizeof buffer);
      if (text.size() > kMaxPassPhraseBytes) {
        OPENSSL_cleanse(text.data(), text.size());
        throw OCI_Config::Exception_LoadingFile{path, u"the file is too long for a pass phrase"};
      }
    }
  } catch (const Dunlib400::SFileException& e) {
    OPENSSL_cleanse(text.data(), text.size());
    throw OCI_Config::Exception_LoadingFile{path, e.toString()};
  }
  // trimmed has its own copy of the bytes, so it must be made before text is wiped.
  std::string trimmed = text;
  OPENSSL_cleanse(text.data(), text.size());
  TrimBlanks(trimmed);
  FSSL_PassPhrase passPhrase(std::move(trimmed));
  return passPhrase;
}

FSSL_OctetSeq NarrowOctets(const SWCharString& text) {
  const Dunlib400::SAnsiString narrow = ToAnsiString(text.c_str());
  return FSSL_OctetSeq(narrow.data(), narrow.data() + narrow.size());
}

SWCharString WideText(const std::string& text) {
  SWCharString wide;
  wide.copyFrom(text);
  return wide;
}

// A certificate outside its validity would start a server that no peer accepts.
FSSL_Certificate OwnCertificate(const FSSL_Manager& manager, const SslSettings& settings) {
  FSSL_Certificate own = manager.create_certificate(LoadCertificateFile(settings.myCertificate, settings.certDirectory));
  if (!own.isCurrent()) {
    SWCharString detail(u"The certificate is not valid now: it is valid from ");
    detail += WideText(own.notBefore());
    detail += u" until ";
    detail += WideText(own.notAfter());
    detail += u".";
    throw OCI_Config::Exception_LoadingFile{Dunlib400::MakePath(settings.certDirectory, settings.myCertificate),
                                            detail};
  }
  return own;
}

// The outcome of the set-up run by the first stage.
struct SslOutcome {
  // Separates a set-up that succeeded from one that never ran, since failure is null in both
  // cases.
  bool ran = false;
  std::exception_ptr failure;
};

// Guards g_outcome. It is held only while the outcome is copied in or out, not during the set-up
// itself.
std::mutex g_outcomeMutex;
SslOutcome g_outcome;

// A step that must come before the ORB exists; CORBA::BAD_INV_ORDER passes on unchanged.
template <class Step>
void BeforeTheOrb(Step&& step) {
  try {
    step();
  } catch (const CORBA::BAD_INV_ORDER&) {
    // The first stage ran with server type 0 or not at all.
    STRACE(0, u"OCI_Config - SSL must be set up before the ORB is created: run Initialize_BeforeORBInit with a "
              u"non-zero server type");
    throw;
  }
}

// Without the plug-in that holds the ORB's SSL transport no setting matters.
void LoadSslTransport(FSSL_Manager& manager) {
  try {
    // BAD_INV_ORDER leaves this function as it is; only a missing transport is turned into
    // Exception_LoadingFile, which names the library.
    BeforeTheOrb([&] { manager.load_transport(); });
  } catch (const FSSL_Manager::TransportMissing& e) {
    SWCharString detail(u"It holds the ORB's SSL transport and belongs beside the ZEP libraries: ");
    detail += WideText(e.reason);
    throw OCI_Config::Exception_LoadingFile{WideText(e.library), detail};
  }
}

void RunSslSetup(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                 const SWCharString& protocolText) {
  // Comes first so that a missing plug-in is reported before any setting is read and before
  // VLE_SSL_JVMOPTIONS is changed.
  LoadSslTransport(*FSSL_init());
  const SslSettings settings = ReadSslSettings(args, registry, protocolText);
  STRACE(0, u"Begin SSL initialization");
  InitializeSsl(settings);
  STRACE(0, u"End SSL initialization");
}

}  // namespace

SslSettings ReadSslSettings(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                            const SWCharString& protocolText) {
  SslSettings settings;
  // Settings are read one after the other, so when several are missing the exception names the
  // first in this order.
  settings.certDirectory = RequiredSetting(OciSetting::CertDirectory, args, registry);
  settings.myCertificate = RequiredSetting(OciSetting::MyCertificate, args, registry);
  settings.trustedCertificates = RequiredSetting(OciSetting::TrustedCertificates, args, registry);
  settings.myKey = RequiredSetting(OciSetting::MyKey, args, registry);
  const SWCharString passPhraseFile = RequiredSetting(OciSetting::PassPhraseFile, args, registry);
  if (!passPhraseFile.isEmpty()) {
    settings.passPhrase = ReadPassPhrase(Dunlib400::MakePath(settings.certDirectory, passPhraseFile));
  }
  // Runs after the pass phrase has been read, so a failure up to that point leaves
  // VLE_SSL_JVMOPTIONS as it was.
  ExportSslJvmOptions(passPhraseFile, args.getProgramName(), protocolText, settings.certDirectory,
                      settings.myCertificate, settings.trustedCertificates, settings.myKey);
  return settings;
}

void ExportSslJvmOptions(const SWCharString& passPhraseFile, const SWCharString& /*programName*/,
                         const SWCharString& protocolText, const SWCharString& certDirectory,
                         const SWCharString& myCertificate, const SWCharString& trustedCertificates,
                         const SWCharString& myKey) {
  STRACE(0,
         u"OCI_Config::exportSSLJvmOptions - protocol: %1, certificate directory: %2, certificate: %3, trusted "
         u"certificates: %4, key: %5",
         protocolText, certDirectory, myCertificate, trustedCertificates, myKey);
  // Builds one line of -D options, for example "-Dvelmarch.orb.oci.protocol=ssl -DcertDir=certs
  // -DsslCert=my.pem" and so on. The passphrase option carries the name of the pass phrase file,
  // not the phrase.
  SWCharString options = SWCharString(u"-Dvelmarch.orb.oci.protocol=") + protocolText.view();
  options += u" -DcertDir=";
  options += certDirectory;
  options += u" -DsslCert=";
  options += myCertificate;
  options += u" -DtrustedCert=";
  options += trustedCertificates;
  options += u" -DsslKey=";
  options += myKey;
  options += u" -Dpassphrase=";
  options += passPhraseFile;
  const SWCharString name(u"VLE_SSL_JVMOPTIONS");
  if (!Dunlib400::SEnv::GetEnv(name).equalsNoCase(options)) {
    Dunlib400::SEnv::PutEnv(name + u"=" + options.view());
  }
}

FSSL_OctetSeq LoadCertificateFile(const SWCharString& fileName, const SWCharString& directory) {
  const SWCharString path = Dunlib400::MakePath(directory, fileName);
  try {
    // Only BAD_PARAM is translated here; other exceptions reach the caller unchanged.
    return FSSL_load_file(ToAnsiString(path.c_str()).c_str());
  } catch (const CORBA::BAD_PARAM&) {
    throw OCI_Config::Exception_LoadingFile{path, SWCharString()};
  }
}

// The context needs the certificates, key and trust decider, so these are made first. A failure in
// any of them throws before set_context and installs nothing.
void InitializeSsl(const SslSettings& settings) {
  STRACE(0, u"FSSL initialization");
  FSSL_Manager* manager = FSSL_init();

  STRACE(0, u"Create certificate");
  const FSSL_CertificateSeq chain{OwnCertificate(*manager, settings)};

  STRACE(0, u"Get trusted certficate chain");
  FSSL_CertificateSeq trusted;
  // The setting is a list split at ';', and empty pieces are skipped: "a.pem;;b.pem;" loads two
  // certificates, each looked up in the certificate directory.
  for (const SWCharString& piece : Dunlib400::SplitString(settings.trustedCertificates, u';')) {
    if (piece.isEmpty()) continue;
    trusted.push_back(manager->create_certificate(LoadCertificateFile(piece, settings.certDirectory)));
  }

  STRACE(0, u"Get private key");
  FSSL_OctetSeq key;
  FSSL_PassPhrase passPhrase;
  if (!settings.myKey.isEmpty()) {
    // What is handed over as the key is the path of its file in narrow characters, not the content
    // of the file.
    key = NarrowOctets(Dunlib400::MakePath(settings.certDirectory, settings.myKey));
    passPhrase = FSSL_string_to_PassPhrase(settings.passPhrase.text().c_str());
  }

  STRACE(0, u"Create trust decider");
  // The decider and the context below are given the same list of trusted certificates.
  auto decider = std::make_shared<TrustDecider_impl>(trusted);

  STRACE(0, u"Create ssl context");
  auto context = manager->create_context(chain, key, passPhrase, trusted, decider, FSSL_get_RSA_ciphers());

  STRACE(0, u"Set ssl context");
  BeforeTheOrb([&] { manager->set_context(context); });
}

// Does not pass a set-up failure on to the caller; it is kept for CompleteSslAfterOrb, so start-up
// goes on to create the ORB. A further call replaces the outcome of the one before.
void PrepareSslBeforeOrb(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                         const SWCharString& protocolText) {
  SslOutcome outcome;
  outcome.ran = true;
  try {
    RunSslSetup(args, registry, protocolText);
  } catch (...) {
    // The exception_ptr keeps the exception alive beyond this handler, with its type intact, so
    // the later rethrow still matches handlers for the specific SSL exceptions.
    outcome.failure = std::current_exception();
    STRACE(0, u"OCI_Config::Initialize_BeforeORBInit - the SSL set-up failed; the ORB starts without SSL and "
              u"Initialize_AfterORBBOAInit reports the failure");
  }
  std::lock_guard<std::mutex> lock(g_outcomeMutex);
  g_outcome = outcome;
}

void CompleteSslAfterOrb(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                         const SWCharString& protocolText) {
  SslOutcome outcome;
  {
    std::lock_guard<std::mutex> lock(g_outcomeMutex);
    // Works on a copy so that the lock is released before the set-up runs or the exception is
    // thrown.
    outcome = g_outcome;
  }
  if (!outcome.ran) {
    // The steps wrapped in BeforeTheOrb still apply on this path, so BAD_INV_ORDER can come out of
    // here.
    RunSslSetup(args, registry, protocolText);
    return;
  }
  // A successful first stage leaves nothing to do. The kept failure is not cleared, so calling
  // again raises it again.
  if (outcome.failure) std::rethrow_exception(outcome.failure);
}

}  // namespace Zeplibhelper400::detail
