// A process whose ORB connects by SSL only (the start-up stages' "protocol"
// "ssl" sets clientTransportRule "* ssl") cannot reach a plain name service;
// the library's failure text says so and names the protocol that can.

#include <cosnaming/nsclientlibrary.h>
#include <dunlib/sockshelpers.h>
#include <gtest/gtest.h>

#include <omniORB4/CORBA.h>

#include <string>

#include <testsupport/environment.h>

#include "support/omninames.h"
#include "support/scratchfolder.h"
#include "support/widetext.h"

using namespace Dunlib400;

TEST(NSClientLibrary, AnOrbThatConnectsBySslOnlyIsToldWhyThePlainNameServiceIsOutOfReach) {
  // Set before the library is created below. The value agrees with the 3000 given to the ORB for
  // calls and connections, so neither side waits much longer than the other.
  ZepTest::SetEnvironmentVariable("ZEP_NS_CALL_TIMEOUT_MS", "3000");
  ZepTest::ScratchFolder scratch("nsclient_sslonly_test");
  ZepTest::OmniNames names(scratch.path());
  ASSERT_EQ("", names.Start());
  // Name and value pairs for ORB_init, ended by the null pair. Without that last row the ORB would
  // read past the array.
  const char* options[][2] = {{"endPoint", "giop:tcp:127.0.0.1:"},
                              {"clientTransportRule", "* ssl"},
                              {"clientCallTimeOutPeriod", "3000"},
                              {"clientConnectTimeOutPeriod", "3000"},
                              {nullptr, nullptr}};
  int argc = 0;
  CORBA::ORB_var orb = CORBA::ORB_init(argc, nullptr, "omniORB4", options);
  {
    // The inner scope makes the library object go away before orb->destroy() runs.
    NSClientLibrary ns;
    NS_Handle handle = nullptr;
    // The init must answer 0 and still leave a handle, because the handle is what the error text
    // is fetched through. The ORB is passed as a duplicate, so orb keeps its own reference for the
    // destroy at the end.
    EXPECT_EQ(0, ns.InitNameService(CORBA::ORB::_duplicate(orb), &handle,
                                    SocksHelpers::MakeURI(u"", ZepTest::Wide(names.address())).c_str(), true));
    ASSERT_NE(handle, nullptr);
    NS_ErrorCode code = 0;
    char16_t text[1024] = {};
    ASSERT_NE(0, ns.GetLastError(handle, &code, text, 1024));
    const std::string message = ZepTest::Narrow(text);
    EXPECT_EQ(code, 1);
    // The address is built in from the running server, since its port is not fixed in the test.
    EXPECT_NE(message.find("Cannot reach the name service at " + names.address() + ": TRANSIENT"), std::string::npos)
        << message;
    EXPECT_NE(message.find("plain IIOP, which this process does not connect by"), std::string::npos) << message;
    EXPECT_NE(message.find("the protocol \"mixed\""), std::string::npos) << message;
    ns.ReleaseNameService(&handle);
  }
  orb->destroy();
}
