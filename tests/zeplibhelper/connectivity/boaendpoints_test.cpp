/*
 * Runs GetBOAHostAndPort on references made by or parsed through the test ORB. One test follows
 * the success path down to host name, address, family and port; the other feeds it references it
 * must refuse and checks that host and endpoint list keep their earlier contents.
 */
#include <dunlib/csisocket.h>
#include <dunlib/logcapture.h>
#include <gtest/gtest.h>
#include <zeplibhelper/boaendpoints.h>

#include "support/orbfixture.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

CORBA::BOA_ptr TestBoa() {
  int argc = 0;
  return ZepTest::TestOrb()->BOA_init(argc, nullptr, "omniORB4_BOA");
}

}  // namespace

TEST(GetBOAHostAndPort, ResolvesTheEndpointsOfTheFactory) {
  CORBA::BOA_var boa = TestBoa();
  CORBA::Object_var rootObject = ZepTest::TestOrb()->resolve_initial_references("RootPOA");
  PortableServer::POA_var root = PortableServer::POA::_narrow(rootObject);
  // create_reference needs no active servant; the reference alone carries the endpoints under
  // test.
  CORBA::Object_var factory = root->create_reference("IDL:zeptest/Factory:1.0");

  SWCharString host;
  std::vector<IPAddress> endpoints;
  ASSERT_TRUE(GetBOAHostAndPort(boa, factory, host, endpoints));
  ASSERT_EQ(endpoints.size(), 1u);  // the test ORB listens on 127.0.0.1 only
  EXPECT_EQ(endpoints[0].GetHost(), SWCharString(u"127.0.0.1"));
  EXPECT_EQ(endpoints[0].GetFamily(), CSISocket::FAMILY_IPV4);
  EXPECT_GT(endpoints[0].GetPort(), 0);
  SWCharString canonical;
  ASSERT_TRUE(CSISocket::getcanonicalname(u"127.0.0.1", canonical));
  EXPECT_EQ(host, canonical);
}

TEST(GetBOAHostAndPort, LeavesTheOutputsAloneWhenItFails) {
  CORBA::BOA_var boa = TestBoa();
  // An object whose one endpoint is on a host that does not resolve.
  CORBA::Object_var unresolvable =
      ZepTest::TestOrb()->string_to_object("corbaloc:iiop:1.2@nohost.zep.invalid:4711/factory");
  // An object with no endpoint at all.
  CORBA::Object_var unbound = ZepTest::TestOrb()->string_to_object(
      "IOR:010000001300000049444c3a546573742f5468696e673a312e300000000000000000");

  SLogCapture capture;
  for (CORBA::Object_ptr factory : {unresolvable.in(), unbound.in(), CORBA::Object::_nil()}) {
    // Fresh marker values in each round, so a partial write for one reference cannot hide behind
    // another.
    SWCharString host = u"kept";
    std::vector<IPAddress> endpoints{IPAddress(u"kept", 1, CSISocket::FAMILY_IPV4)};
    EXPECT_FALSE(GetBOAHostAndPort(boa, factory, host, endpoints));
    EXPECT_EQ(host, SWCharString(u"kept"));
    ASSERT_EQ(endpoints.size(), 1u);
    EXPECT_EQ(endpoints[0].GetHost(), SWCharString(u"kept"));
  }
  // The count spans all three rounds: the unresolvable host and the nil reference fail without an
  // assertion.
  EXPECT_EQ(capture.Assertions().size(), 1u);  // the reference without an endpoint

  SWCharString host;
  std::vector<IPAddress> endpoints;
  EXPECT_FALSE(GetBOAHostAndPort(CORBA::BOA::_nil(), unresolvable, host, endpoints));
}
