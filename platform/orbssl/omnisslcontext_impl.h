#ifndef ORBSSL_OMNISSLCONTEXT_IMPL_H
#define ORBSSL_OMNISSLCONTEXT_IMPL_H

// omniORB's SSL context made of an FSSL_Context.

#include <omniORB4/CORBA.h>
#include <omniORB4/sslContext.h>

#include <memory>

#include "orb/fsslcontext_impl.h"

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
