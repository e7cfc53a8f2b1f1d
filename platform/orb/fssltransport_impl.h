#ifndef ORB_FSSLTRANSPORT_IMPL_H
#define ORB_FSSLTRANSPORT_IMPL_H

// omniORB's SSL transport and the context layer over it live in a plug-in of
// their own, libzeporbssl.so (orbssl/), the one library linked to omniORB's
// libomnisslTP4. Loading libomnisslTP4 adds the transport to what ORB_init
// starts, and a transport without a context prints a warning there, so only a
// process that installs an SSL context loads the plug-in, and it must do so
// before the ORB exists. The plug-in is found beside libdunlib.so first, then
// where the system loader looks, and stays loaded until the process ends.

#include <memory>

#include <dunlib/swcharstring.h>

#include "orb/fssl.h"

inline constexpr const char16_t* kFsslTransportBaseName = u"zeporbssl";

// The plug-in's entry point: makes `context` omniORB's SSL context, or
// removes the one it made for a null `context`. Called before the ORB exists,
// under the transport's lock.
using FSSL_InstallContext_t = void (*)(const std::shared_ptr<FSSL_Context>& context);
inline constexpr const char* kFsslInstallContextEntry = "FSSL_InstallContext";

// Loads the plug-in of this base name unless a plug-in is loaded. Throws
// FSSL_Manager::TransportMissing, and CORBA::BAD_INV_ORDER when none is loaded
// and the ORB exists already.
void FSSL_LoadTransport(const Dunlib400::SWCharString& baseName);

// Whether a context is installed; unlike FSSL_init()->has_context() it leaves
// OpenSSL alone in a process without SSL.
bool FSSL_ContextInstalled();

#endif
