/*
 * Accepts a certificate chain when its last certificate equals one of those in `trusted_`, and
 * refuses an empty chain.
 */
#include <zeplibhelper/trustdecider.h>

#include <algorithm>

namespace Zeplibhelper400 {

bool TrustDecider_impl::decide(const FSSL_CertificateSeq& chain) {
  if (chain.empty()) return false;
  const FSSL_Certificate& last = chain.back();
  return std::any_of(trusted_.begin(), trusted_.end(), [&](const FSSL_Certificate& cert) { return cert == last; });
}

}  // namespace Zeplibhelper400
