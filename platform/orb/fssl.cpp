/*
 * Loads certificates and private keys through OpenSSL and checks them before they become an
 * FSSL_Context. create_context tests the chain, the key and the ciphers in that order, so a bad
 * part is reported as its own exception type instead of surfacing when the ORB starts. OpenSSL
 * objects are held by owners that free them, and key material is wiped from the buffers handled
 * here once it has been used. The manager itself has no data; its constructor exists to set up
 * OpenSSL's process-wide state.
 */
#include "orb/fssl.h"

#include <omniORB4/CORBA.h>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstring>
#include <ctime>

#include <dunlib/sfile.h>

#include "orb/fsslcontext_impl.h"

namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// The BIO reads the octets in place without copying them, so they must outlive it and stay
// unchanged while it is read.
BioPtr MemoryBio(const FSSL_OctetSeq& octets) {
  return BioPtr(BIO_new_mem_buf(octets.data(), static_cast<int>(octets.size())));
}

int PassPhraseCallback(char* buffer, int size, int /*rwflag*/, void* user) {
  const std::string& text = static_cast<const FSSL_PassPhrase*>(user)->text();
  // A phrase that does not fit OpenSSL's buffer is not cut short; length 0 is returned instead. No
  // terminating null is needed, as the return value gives the length.
  if (size <= 0 || text.size() > static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, text.data(), text.size());
  return static_cast<int>(text.size());
}

// `pathOctets` is the path of the key file, not the key. An unreadable file and a wrong pass
// phrase both end as BadKey, so callers handle one exception.
std::shared_ptr<EVP_PKEY> ReadPrivateKey(const FSSL_OctetSeq& pathOctets, const FSSL_PassPhrase& passPhrase) {
  const std::string path(pathOctets.begin(), pathOctets.end());
  FSSL_OctetSeq contents;
  try {
    contents = FSSL_load_file(path.c_str());
  } catch (const CORBA::BAD_PARAM&) {
    throw FSSL_Manager::BadKey();
  }
  BioPtr bio = MemoryBio(contents);
  EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, PassPhraseCallback,
                                                const_cast<FSSL_PassPhrase*>(&passPhrase))
                      : nullptr;
  // Wiped before the result is tested, so the key file's octets are cleared whether or not a key
  // was parsed.
  OPENSSL_cleanse(contents.data(), contents.size());
  if (!key) throw FSSL_Manager::BadKey();
  return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

// Tries the list on a context that is thrown away; only the verdict is kept, and the caller passes
// the text itself on.
void CheckCiphers(const std::string& ciphers) {
  std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> scratch(SSL_CTX_new(TLS_method()), SSL_CTX_free);
  if (!scratch || SSL_CTX_set_cipher_list(scratch.get(), ciphers.c_str()) != 1) throw FSSL_Manager::BadCipher();
}

// Leaves OpenSSL's error queue empty when a check fails.
template <class F>
auto ClearingErrors(F&& step) {
  try {
    return step();
  } catch (...) {
    // An error left in this thread's queue could be taken for the failure of a later, unrelated
    // OpenSSL call.
    ERR_clear_error();
    throw;
  }
}

// The broken-down time is already UTC, so no time zone conversion follows. A result such as
// "2030-01-31 00:00:00 UTC" has 23 characters and fits the buffer.
std::string UtcText(const ASN1_TIME* time) {
  std::tm parts{};
  if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return "an unreadable time";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

}  // namespace

FSSL_OctetSeq FSSL_load_file(const char* path) {
  Dunlib400::SWCharString widePath;
  if (!path || !widePath.copyFrom(path)) OMNIORB_THROW(BAD_PARAM, 0, CORBA::COMPLETED_NO);
  try {
    Dunlib400::SFile file(widePath, Dunlib400::SFile::READ);
    Dunlib400::SAnsiString text = file.readText(kFsslMaxFileBytes);
    return FSSL_OctetSeq(text.data(), text.data() + text.size());
  } catch (const Dunlib400::SFileException&) {
    OMNIORB_THROW(BAD_PARAM, 0, CORBA::COMPLETED_NO);
  }
}

FSSL_Certificate FSSL_Certificate::Adopt(X509* cert) {
  FSSL_Certificate result;
  result.cert_.reset(cert, X509_free);
  return result;
}

// The added reference is the one Adopt takes over, so the caller keeps its own. `cert` must not be
// null.
FSSL_Certificate FSSL_Certificate::Share(X509* cert) {
  X509_up_ref(cert);
  return Adopt(cert);
}

std::string FSSL_Certificate::subject() const {
  if (!cert_) return std::string();
  // With a null buffer OpenSSL allocates the line, which is why it is copied and then released
  // with OPENSSL_free.
  char* line = X509_NAME_oneline(X509_get_subject_name(cert_.get()), nullptr, 0);
  std::string text = line ? line : "";
  OPENSSL_free(line);
  return text;
}

std::string FSSL_Certificate::notBefore() const { return cert_ ? UtcText(X509_get0_notBefore(cert_.get())) : ""; }

std::string FSSL_Certificate::notAfter() const { return cert_ ? UtcText(X509_get0_notAfter(cert_.get())) : ""; }

// The comparison returns 0 for a time it cannot read, which fails both strict tests, so such a
// certificate counts as not current. An empty one does too.
bool FSSL_Certificate::isCurrent() const {
  return cert_ && X509_cmp_current_time(X509_get0_notBefore(cert_.get())) < 0 &&
         X509_cmp_current_time(X509_get0_notAfter(cert_.get())) > 0;
}

bool FSSL_Certificate::operator==(const FSSL_Certificate& other) const {
  // Two empty certificates are equal; an empty one never equals a filled one. X509_cmp must not
  // see a null.
  if (!cert_ || !other.cert_) return cert_ == other.cert_;
  return X509_cmp(cert_.get(), other.cert_.get()) == 0;
}

FSSL_PassPhrase::~FSSL_PassPhrase() { OPENSSL_cleanse(text_.data(), text_.size()); }

FSSL_PassPhrase::FSSL_PassPhrase(FSSL_PassPhrase&& other) noexcept : text_(std::move(other.text_)) {
  other.text_.clear();
}

FSSL_PassPhrase& FSSL_PassPhrase::operator=(FSSL_PassPhrase&& other) noexcept {
  // Without this test, assigning an object to itself would wipe the phrase it is meant to keep.
  if (this != &other) {
    // The old phrase is wiped first, because the string assignment may release its buffer without
    // clearing it.
    OPENSSL_cleanse(text_.data(), text_.size());
    text_ = std::move(other.text_);
    other.text_.clear();
  }
  return *this;
}

FSSL_PassPhrase FSSL_string_to_PassPhrase(const char* text) { return FSSL_PassPhrase(text ? text : ""); }

std::string FSSL_get_RSA_ciphers() { return "ECDHE+aRSA+AESGCM:ECDHE+aRSA+CHACHA20:DHE+aRSA+AESGCM"; }

FSSL_Certificate FSSL_Manager::create_certificate(const FSSL_OctetSeq& contents) const {
  return ClearingErrors([&] {
    BioPtr bio = MemoryBio(contents);
    X509* cert = bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!cert) {
      // d2i_X509 advances the pointer it is given, so it gets a local one. DER is tried on the
      // same octets only after PEM found no certificate.
      const unsigned char* der = contents.data();
      cert = d2i_X509(nullptr, &der, static_cast<long>(contents.size()));
    }
    if (!cert) throw BadCertificate();
    return FSSL_Certificate::Adopt(cert);
  });
}

std::shared_ptr<FSSL_Context> FSSL_Manager::create_context(const FSSL_CertificateSeq& chain,
                                                           const FSSL_OctetSeq& privateKey,
                                                           const FSSL_PassPhrase& passPhrase,
                                                           const FSSL_CertificateSeq& trusted,
                                                           std::shared_ptr<FSSL_TrustDecider> decider,
                                                           const std::string& ciphers) const {
  return ClearingErrors([&] {
    if (chain.empty() || !chain.front().get()) throw BadCertificate();
    std::shared_ptr<EVP_PKEY> key = ReadPrivateKey(privateKey, passPhrase);
    // The private key must match the first certificate, so the chain has to start with the
    // process's own one.
    if (X509_check_private_key(chain.front().get(), key.get()) != 1) throw BadKey();
    CheckCiphers(ciphers);
    return std::make_shared<FSSL_Context>(chain, std::move(key), trusted, std::move(decider), ciphers);
  });
}

FSSL_Manager::FSSL_Manager() {
  // The ORB does not join every connection thread before the process exits,
  // so OpenSSL must not free its global state from an exit handler under them.
  OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

FSSL_Manager* FSSL_init() {
  // Constructed at the first call; threads that call at the same moment wait until the constructor
  // has finished.
  static FSSL_Manager manager;
  return &manager;
}
