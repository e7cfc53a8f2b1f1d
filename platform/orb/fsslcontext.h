#ifndef ORB_FSSLCONTEXT_H
#define ORB_FSSLCONTEXT_H

// Private to the plug-in: what a context holds, and omniORB's SSL context
// made of it.

#include <omniORB4/CORBA.h>
#include <omniORB4/sslContext.h>

#include <memory>
#include <string>

#include "orb/fssl.h"

class FSSL_Context {
 public:
  FSSL_Context(FSSL_CertificateSeq chain, std::shared_ptr<EVP_PKEY> key, FSSL_CertificateSeq trusted,
               std::shared_ptr<FSSL_TrustDecider> decider, std::string ciphers)
      : chain_(std::move(chain)),
        key_(std::move(key)),
        trusted_(std::move(trusted)),
        decider_(std::move(decider)),
        ciphers_(std::move(ciphers)) {}

  const FSSL_CertificateSeq& chain() const noexcept { return chain_; }
  EVP_PKEY* key() const noexcept { return key_.get(); }
  const FSSL_CertificateSeq& trusted() const noexcept { return trusted_; }
  FSSL_TrustDecider* decider() const noexcept { return decider_.get(); }
  const std::string& ciphers() const noexcept { return ciphers_; }

 private:
  FSSL_CertificateSeq chain_;
  std::shared_ptr<EVP_PKEY> key_;
  FSSL_CertificateSeq trusted_;
  std::shared_ptr<FSSL_TrustDecider> decider_;
  std::string ciphers_;
};

// omniORB calls the overridden steps when the ORB is created; every part was
// checked when the FSSL_Context was made, so a failure here (CORBA::INITIALIZE)
// means OpenSSL itself failed.
class OmniSslContext : public sslContext {
 public:
  explicit OmniSslContext(std::shared_ptr<const FSSL_Context> context);

  // The verify callback of every connection (sslContext::verify_callback).
  static int VerifyPeer(int preverifyOk, X509_STORE_CTX* store);

 protected:
  void set_certificate() override;
  void set_privatekey() override;
  void set_CA() override;
  int set_verify_mode() override;

 private:
  std::shared_ptr<const FSSL_Context> context_;
};

#endif
