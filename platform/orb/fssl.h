#ifndef ORB_FSSL_H
#define ORB_FSSL_H

// The SSL plug-in over omniORB's SSL transport and OpenSSL.
//
// omniORB takes its SSL context when the ORB is created, so the context is
// made and installed (FSSL_Manager::set_context) before CORBA_ORB_init; the
// ORB owns it from then on. omniORB's SSL transport is loaded with the first
// context installed (or by load_transport), never in a process without one,
// which therefore starts its ORB without the transport and without its
// warning. A context holds the process's certificate, its
// private key (read with the pass phrase when the context is made, so that a
// wrong pass phrase fails there), the trusted certificates and a cipher list.
// Both sides of a connection must present a certificate. A peer is accepted
// only when OpenSSL verifies its chain up to one of the trusted certificates
// (which may be an intermediate one) and the trust decider then accepts the
// verified chain.
//
//   FSSL_Manager* manager = FSSL_init();
//   FSSL_Certificate own = manager->create_certificate(FSSL_load_file("/etc/zep/me.pem"));
//   manager->set_context(manager->create_context({own}, keyPath, passPhrase, trusted, decider,
//                                                FSSL_get_RSA_ciphers()));
//
// The manager may be used from any thread; contexts are immutable once made.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <openssl/types.h>

using FSSL_OctetSeq = std::vector<unsigned char>;

// Files of the plug-in are at most this long.
inline constexpr size_t kFsslMaxFileBytes = size_t(1) << 20;

// The file's octets. Throws CORBA::BAD_PARAM when it cannot be read or is longer than kFsslMaxFileBytes.
FSSL_OctetSeq FSSL_load_file(const char* path);

// One X.509 certificate; copies share it.
class FSSL_Certificate {
 public:
  FSSL_Certificate() = default;
  // Takes one reference of `cert`.
  static FSSL_Certificate Adopt(X509* cert);
  // Adds a reference of `cert`.
  static FSSL_Certificate Share(X509* cert);

  X509* get() const noexcept { return cert_.get(); }
  // The subject as one line of text.
  std::string subject() const;
  // The first and the last moment of its validity, as "YYYY-MM-DD HH:MM:SS UTC".
  std::string notBefore() const;
  std::string notAfter() const;
  // Whether the current time lies within its validity.
  bool isCurrent() const;
  // Equal encodings.
  bool operator==(const FSSL_Certificate& other) const;
  bool operator!=(const FSSL_Certificate& other) const { return !(*this == other); }

 private:
  std::shared_ptr<X509> cert_;
};
using FSSL_CertificateSeq = std::vector<FSSL_Certificate>;

// Decides whether a peer is trusted. Called on the ORB's connection threads,
// possibly on several at once; it must not throw.
class FSSL_TrustDecider {
 public:
  virtual ~FSSL_TrustDecider() = default;
  // `chain` as OpenSSL verified it: the peer's certificate first, the trusted
  // certificate that anchors it last.
  virtual bool decide(const FSSL_CertificateSeq& chain) = 0;
};

// A pass phrase; its memory is wiped when it goes.
class FSSL_PassPhrase {
 public:
  FSSL_PassPhrase() = default;
  explicit FSSL_PassPhrase(std::string text) : text_(std::move(text)) {}
  ~FSSL_PassPhrase();
  FSSL_PassPhrase(const FSSL_PassPhrase&) = delete;
  FSSL_PassPhrase& operator=(const FSSL_PassPhrase&) = delete;
  FSSL_PassPhrase(FSSL_PassPhrase&& other) noexcept;
  FSSL_PassPhrase& operator=(FSSL_PassPhrase&& other) noexcept;

  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

FSSL_PassPhrase FSSL_string_to_PassPhrase(const char* text);

// The TLS 1.2 cipher suites with RSA certificates and forward secrecy (TLS
// 1.3 suites are OpenSSL's defaults).
std::string FSSL_get_RSA_ciphers();

class FSSL_Context;

class FSSL_Manager {
 public:
  // The plug-in rejects a certificate, a key or its pass phrase, a cipher list.
  struct BadCertificate {};
  struct BadKey {};
  struct BadCipher {};
  // omniORB's SSL transport could not be loaded: `library` names the file of
  // the plug-in that holds it, `reason` is the loader's.
  struct TransportMissing {
    std::string library;
    std::string reason;
  };

  // Keeps OpenSSL's global state alive until the process has ended.
  FSSL_Manager();

  // A certificate of PEM (or DER) octets; BadCertificate when they hold none.
  FSSL_Certificate create_certificate(const FSSL_OctetSeq& contents) const;

  // `privateKey` holds the narrow path of a PEM key file. BadCertificate for an
  // empty chain, BadKey when the key cannot be read with the pass phrase or
  // does not belong to the first certificate of the chain, BadCipher when
  // OpenSSL accepts no suite of `ciphers`.
  std::shared_ptr<FSSL_Context> create_context(const FSSL_CertificateSeq& chain, const FSSL_OctetSeq& privateKey,
                                               const FSSL_PassPhrase& passPhrase, const FSSL_CertificateSeq& trusted,
                                               std::shared_ptr<FSSL_TrustDecider> decider,
                                               const std::string& ciphers) const;

  // Loads omniORB's SSL transport unless it is loaded. Throws TransportMissing,
  // and CORBA::BAD_INV_ORDER when it is not loaded and the ORB exists.
  void load_transport();
  // Installs the context for the ORB that is yet to be created, loading the
  // transport first. Throws CORBA::BAD_INV_ORDER once the ORB exists, and
  // TransportMissing.
  void set_context(const std::shared_ptr<FSSL_Context>& context);
  // Whether a context is installed.
  bool has_context() const;
};

// The process's manager.
FSSL_Manager* FSSL_init();

#endif
