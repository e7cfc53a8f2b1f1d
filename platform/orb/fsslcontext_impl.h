/*
 * Carries the parts of an SSL context as one read-only value. They are moved in once and handed
 * out as const references or borrowed pointers, so threads can share a context without a lock.
 */
#ifndef ORB_FSSLCONTEXT_IMPL_H
#define ORB_FSSLCONTEXT_IMPL_H

// Private to the SSL plug-in and its transport (orbssl/): what a context
// holds, every part checked when it was made.

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "orb/fssl.h"

class FSSL_Context {
 public:
  // Checks nothing itself; FSSL_Manager::create_context tests chain, key and ciphers before it
  // calls this.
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
  // Null when create_context was given no decider. The pointer is valid only while the context
  // lives.
  FSSL_TrustDecider* decider() const noexcept { return decider_.get(); }
  const std::string& ciphers() const noexcept { return ciphers_; }

 private:
  FSSL_CertificateSeq chain_;
  std::shared_ptr<EVP_PKEY> key_;
  FSSL_CertificateSeq trusted_;
  std::shared_ptr<FSSL_TrustDecider> decider_;
  std::string ciphers_;
};

#endif
