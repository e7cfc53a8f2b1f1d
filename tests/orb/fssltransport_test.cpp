/*
 * Checks that loading a transport plug-in that does not exist throws TransportMissing with the
 * library's file name and the loader's message, and leaves no FSSL context installed.
 */
#include <orb/fssltransport_impl.h>

#include <gtest/gtest.h>

TEST(FsslTransport, AMissingPluginIsTransportMissingWithTheLoadersReason) {
  try {
    FSSL_LoadTransport(u"zepnosuchplugin");
    FAIL() << "a plug-in that does not exist was loaded";
  } catch (const FSSL_Manager::TransportMissing& e) {
    EXPECT_EQ(e.library, "libzepnosuchplugin.so");
    EXPECT_EQ(e.reason, "libzepnosuchplugin.so: cannot open shared object file: No such file or directory");
  }
  EXPECT_FALSE(FSSL_ContextInstalled());
  // Nothing was left half loaded: removing a context needs no plug-in.
  FSSL_init()->set_context(nullptr);
  EXPECT_FALSE(FSSL_init()->has_context());
}
