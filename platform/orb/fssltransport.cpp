/*
 * Loads the SSL transport plug-in when it is first needed, hands contexts to its entry function
 * and remembers the last one installed. One mutex covers the loading, the installing and the
 * query. The first load and every install must come before the ORB is created.
 */
#include "orb/fssltransport_impl.h"

#include <omniORB4/CORBA.h>

#include <mutex>

#include <dunlib/sharedlibrary.h>

#include "orb/orbinit.h"

namespace {

// Guards the three below; taken by FSSL_Manager's calls.
std::mutex g_transportMutex;
// Never unloaded: omniORB keeps the transport it added to the end.
const Dunlib400::CSharedLibrary* g_plugin = nullptr;
FSSL_InstallContext_t g_install = nullptr;
std::shared_ptr<FSSL_Context> g_context;

// The caller must hold g_transportMutex. set_context calls this directly, since FSSL_LoadTransport
// would lock the same non-recursive mutex again.
void LoadLocked(const Dunlib400::SWCharString& baseName) {
  // Tested before the ORB check, so a repeated request succeeds even after the ORB exists.
  if (g_install) return;
  if (OBOrbWasCreated()) OMNIORB_THROW(BAD_INV_ORDER, 0, CORBA::COMPLETED_NO);
  const Dunlib400::SWCharString fileName = Dunlib400::CSharedLibrary::DllName2FileName(baseName);
  try {
    // Already set if an earlier call loaded the library but failed to find the entry; only the
    // lookup is then repeated.
    if (!g_plugin) {
      auto plugin = std::make_unique<Dunlib400::CSharedLibrary>();
      plugin->Load(fileName);
      g_plugin = plugin.release();
    }
    g_install = g_plugin->GetFunction<FSSL_InstallContext_t>(kFsslInstallContextEntry);
  } catch (const Dunlib400::CSharedLibraryException& e) {
    std::string library;
    fileName.copyTo(library);
    std::string reason = e.what();  // the loader's text names the file itself
    const std::string named = library + ": ";
    // Drops one of two equal prefixes: "x.so: x.so: not found" becomes "x.so: not found".
    if (reason.rfind(named + named, 0) == 0) reason.erase(0, named.size());
    throw FSSL_Manager::TransportMissing{library, reason};
  }
}

}  // namespace

void FSSL_LoadTransport(const Dunlib400::SWCharString& baseName) {
  std::lock_guard<std::mutex> lock(g_transportMutex);
  LoadLocked(baseName);
}

bool FSSL_ContextInstalled() {
  std::lock_guard<std::mutex> lock(g_transportMutex);
  return g_context != nullptr;
}

void FSSL_Manager::load_transport() { FSSL_LoadTransport(kFsslTransportBaseName); }

void FSSL_Manager::set_context(const std::shared_ptr<FSSL_Context>& context) {
  std::lock_guard<std::mutex> lock(g_transportMutex);
  if (OBOrbWasCreated()) OMNIORB_THROW(BAD_INV_ORDER, 0, CORBA::COMPLETED_NO);
  // A null context loads nothing, but a transport already loaded is still told to drop its
  // context.
  if (context) LoadLocked(kFsslTransportBaseName);
  if (g_install) g_install(context);
  // Set last, so a load that throws leaves has_context() unchanged.
  g_context = context;
}

bool FSSL_Manager::has_context() const { return FSSL_ContextInstalled(); }
