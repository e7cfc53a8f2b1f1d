/*
 * Asks a peer process over each loopback family which client address it saw, then calls
 * GetClientIP with no request in progress.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/clientaddress.h>

#include "connectivityloopback.h"

using namespace Zeplibhelper400;

TEST(GetClientIP, AnswersTheCallersAddressOverIPv4AndIPv6) {
  ZepTest::ConnectivityPeer peer;
  ASSERT_EQ(peer.error(), "");
  for (const std::string host : {"127.0.0.1", "::1"}) {
    SCOPED_TRACE(host);
    CORBA::Object_var object = peer.PeerAt(host);
    ASSERT_FALSE(CORBA::is_nil(object));
    const std::string answer = ZepTest::CallPeer(object, "clientAddress", true);
    ASSERT_EQ(answer.substr(0, host.size() + 1), host + " ") << answer;
    EXPECT_GT(std::stoi(answer.substr(host.size() + 1)), 0);
  }
}

TEST(GetClientIP, IsFalseOutsideAnUpcall) {
  Dunlib400::SWCharString host = u"kept";
  uint16_t port = 7;
  EXPECT_FALSE(GetClientIP(ZepTest::TestOrb(), host, port));
  EXPECT_EQ(host, Dunlib400::SWCharString(u"kept"));
  EXPECT_EQ(port, 7);
}
