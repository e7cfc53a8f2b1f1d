/*
 * Checks that SetTimeoutOnRemoteObject returns a second reference to a remote object, whose calls
 * give up on a silent server, and hands nil and collocated references straight back. The remote
 * case calls a ConnectivityPeer over loopback; the other needs no peer.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/remotetimeout.h>

#include "connectivityloopback.h"

using namespace Zeplibhelper400;

TEST(SetTimeoutOnRemoteObject, AFreshReferenceTimesOutOnAServerThatDoesNotAnswer) {
  ZepTest::ConnectivityPeer peer;
  ASSERT_EQ(peer.error(), "");
  CORBA::Object_var object = peer.PeerAt("127.0.0.1");
  ASSERT_FALSE(CORBA::is_nil(object));
  CORBA::Object_var bounded = SetTimeoutOnRemoteObject(object, ZepTest::TestOrb(), 200);
  ASSERT_FALSE(CORBA::is_nil(bounded));
  // A different pointer that is still equivalent: the result is a second reference to the same
  // object, not the one passed in.
  EXPECT_NE(bounded.in(), object.in());
  EXPECT_TRUE(bounded->_is_equivalent(object));
  // The first call opens the connection and so runs under the ORB's connect time-out.
  EXPECT_EQ(ZepTest::CallPeer(bounded, "clientAddress", true).substr(0, 10), "127.0.0.1 ");
  EXPECT_EQ(ZepTest::CallPeer(bounded, "hang", false), "TIMEOUT");
}

TEST(SetTimeoutOnRemoteObject, NilAndCollocatedObjectsComeBackAsThemselves) {
  CORBA::Object_var nil = SetTimeoutOnRemoteObject(CORBA::Object::_nil(), ZepTest::TestOrb(), 200);
  EXPECT_TRUE(CORBA::is_nil(nil));

  CORBA::Object_var rootObject = ZepTest::TestOrb()->resolve_initial_references("RootPOA");
  PortableServer::POA_var root = PortableServer::POA::_narrow(rootObject);
  // create_reference needs no servant, and a reference from this ORB's own POA counts as
  // collocated.
  CORBA::Object_var local = root->create_reference("IDL:zeptest/Local:1.0");
  CORBA::Object_var same = SetTimeoutOnRemoteObject(local, ZepTest::TestOrb(), 200);
  EXPECT_EQ(same.in(), local.in());
}
