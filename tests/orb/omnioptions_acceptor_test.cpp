// The acceptor endpoints of the translation, bound by omniORB itself: with
// plain IIOP over IPv4 switched off, nothing answers on 127.0.0.1 while
// ::1 takes connections. (A socket on "::" would take both.)

#include <orb/omnioptions.h>

#include <gtest/gtest.h>

#include <omniORB4/CORBA.h>

#include <memory>
#include <string>

#include <dunlib/csisocket.h>

#include "support/freeport.h"

namespace {

using Dunlib400::CSISocket;

// 0 when a TCP connection to host:port of the family was accepted.
int32_t Connect(const char16_t* host, uint16_t port, int32_t family) {
  const CSISocket::Handle socket = CSISocket::socket(family);
  if (socket == CSISocket::INVALID_HANDLE) return -1;
  const int32_t result = CSISocket::connectEx(socket, host, port, family);
  CSISocket::close(socket);
  return result;
}

}  // namespace

TEST(TranslateOBPropertiesOverOmniORB, AnIPv6OnlyAcceptorTakesNoIPv4Connection) {
  ASSERT_TRUE(CSISocket::initialize());
  const uint16_t port = ZepTest::FreeLoopbackPort();
  ASSERT_NE(port, 0);
  const OmniOrbTranslation translation = TranslateOBProperties(
      {{"ooc.boa.add_iiop_acceptor", "false"}, {"ooc.boa.port", std::to_string(port)}}, false, {"::1"});

  std::unique_ptr<const char* [][2]> table(new const char*[translation.options.size() + 1][2]);
  size_t i = 0;
  for (const auto& [name, value] : translation.options) {
    table[i][0] = name.c_str();
    table[i++][1] = value.c_str();
  }
  table[i][0] = table[i][1] = nullptr;
  int argc = 0;
  CORBA::ORB_var orb = CORBA::ORB_init(argc, nullptr, "omniORB4", table.get());
  CORBA::Object_var root = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var poa = PortableServer::POA::_narrow(root);
  PortableServer::POAManager_var manager = poa->the_POAManager();
  manager->activate();  // the endpoints listen from here on

  EXPECT_EQ(Connect(u"::1", port, CSISocket::FAMILY_IPV6), 0);
  EXPECT_NE(Connect(u"127.0.0.1", port, CSISocket::FAMILY_IPV4), 0);

  orb->destroy();
  CSISocket::uninitialize();
}
