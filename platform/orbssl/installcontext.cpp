// The plug-in's entry point (orb/fssltransport_impl.h).

#include "orb/fssltransport_impl.h"

#include <type_traits>

#include "orbssl/omnisslcontext_impl.h"

namespace {

OmniSslContext* g_installed = nullptr;  // owned here until the ORB takes it

}  // namespace

extern "C" void FSSL_InstallContext(const std::shared_ptr<FSSL_Context>& context) {
  if (sslContext::singleton == g_installed) {
    sslContext::singleton = nullptr;
    delete g_installed;
  }
  g_installed = context ? new OmniSslContext(context) : nullptr;
  sslContext::singleton = g_installed;
  sslContext::verify_callback = &OmniSslContext::VerifyPeer;
}

// The entry point has the type the loader casts it to.
static_assert(std::is_same_v<decltype(&FSSL_InstallContext), FSSL_InstallContext_t>);
