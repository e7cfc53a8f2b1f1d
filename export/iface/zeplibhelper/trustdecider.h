#ifndef ZEPLIBHELPER_TRUSTDECIDER_H
#define ZEPLIBHELPER_TRUSTDECIDER_H

// TrustDecider_impl: trusts a peer whose certificate chain ends with one of
// the trusted certificates. The SSL plug-in asks it only about chains that
// OpenSSL has verified up to a trusted certificate, so a chain that merely
// appends a copy of a trusted certificate never reaches it. Immutable; any
// thread.

#include <orb/fssl.h>

namespace Zeplibhelper400 {

class TrustDecider_impl : public FSSL_TrustDecider {
 public:
  explicit TrustDecider_impl(FSSL_CertificateSeq trusted) : trusted_(std::move(trusted)) {}

  // False for an empty chain; else whether its last certificate equals a trusted one.
  bool decide(const FSSL_CertificateSeq& chain) override;

 private:
  const FSSL_CertificateSeq trusted_;
};

}  // namespace Zeplibhelper400

#endif
