#include "orbssl/omnisslcontext_impl.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace {

int ContextIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

void Require(int ok) {
  if (ok != 1) OMNIORB_THROW(INITIALIZE, 0, CORBA::COMPLETED_NO);
}

}  // namespace

OmniSslContext::OmniSslContext(std::shared_ptr<const FSSL_Context> context) : context_(std::move(context)) {}

// omniORB calls set_cipher and set_supported_versions before the SSL_CTX
// exists; this is the first step that has it.
void OmniSslContext::set_certificate() {
  Require(SSL_CTX_set_ex_data(get_SSL_CTX(), ContextIndex(), this));
  Require(SSL_CTX_set_min_proto_version(get_SSL_CTX(), TLS1_2_VERSION));
  Require(SSL_CTX_set_cipher_list(get_SSL_CTX(), context_->ciphers().c_str()));
  const FSSL_CertificateSeq& chain = context_->chain();
  Require(SSL_CTX_use_certificate(get_SSL_CTX(), chain.at(0).get()));
  for (size_t i = 1; i < chain.size(); ++i) {
    Require(static_cast<int>(SSL_CTX_add1_chain_cert(get_SSL_CTX(), chain[i].get())));
  }
}

void OmniSslContext::set_privatekey() {
  Require(SSL_CTX_use_PrivateKey(get_SSL_CTX(), context_->key()));
  Require(SSL_CTX_check_private_key(get_SSL_CTX()));
}

void OmniSslContext::set_CA() {
  X509_STORE* store = SSL_CTX_get_cert_store(get_SSL_CTX());
  for (const FSSL_Certificate& cert : context_->trusted()) Require(X509_STORE_add_cert(store, cert.get()));
  // A trusted certificate anchors a chain even when it is not self-signed.
  Require(X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN));
}

int OmniSslContext::set_verify_mode() { return SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT; }

int OmniSslContext::VerifyPeer(int preverifyOk, X509_STORE_CTX* store) {
  // OpenSSL's own verification comes first; the decider sees only verified
  // chains, once, when the peer's own certificate (depth 0) is reached.
  if (preverifyOk != 1) return 0;
  if (X509_STORE_CTX_get_error_depth(store) != 0) return 1;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* self = ssl ? static_cast<OmniSslContext*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ContextIndex())) : nullptr;
  STACK_OF(X509)* verified = X509_STORE_CTX_get0_chain(store);
  if (!self || !self->context_->decider() || !verified) return 0;
  try {
    FSSL_CertificateSeq chain;
    for (int i = 0; i < sk_X509_num(verified); ++i) chain.push_back(FSSL_Certificate::Share(sk_X509_value(verified, i)));
    return self->context_->decider()->decide(chain) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
