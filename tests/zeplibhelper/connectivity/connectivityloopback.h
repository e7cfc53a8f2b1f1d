#ifndef ZEPTEST_CONNECTIVITYLOOPBACK_H
#define ZEPTEST_CONNECTIVITYLOOPBACK_H

// The connectivity peer (connectivity_peer.cpp) for one test binary, and
// dynamic calls of its operations. PeerAt gives its object over the one
// loopback address, so a call goes out over that family.

#include <gtest/gtest.h>
#include <zeplibhelper/parseior.h>

#include <string>

#include "support/orbfixture.h"

namespace ZepTest {

class ConnectivityPeer {
 public:
  ConnectivityPeer() : peer_(StartPeer("zeplibhelper_connectivity_peer", 1)) {}
  const std::string& error() const { return peer_.error; }

  // corbaloc of the peer's object on host ("127.0.0.1" or "::1"); nil when it has no such address.
  CORBA::Object_ptr PeerAt(const std::string& host) const {
    std::list<Dunlib400::CSISocket::Address> addresses;
    Zeplibhelper400::ParseIOR(peer_.iors.at(0).c_str(), addresses);
    for (const auto& a : addresses) {
      if (a.host.str() != host) continue;
      const std::string where = host.find(':') != std::string::npos ? "[" + host + "]" : host;
      const std::string url = "corbaloc:iiop:1.2@" + where + ":" + std::to_string(a.port) + "/peer";
      return TestOrb()->string_to_object(url.c_str());
    }
    return CORBA::Object::_nil();
  }

 private:
  Peer peer_;
};

// Calls a no-argument operation; the string result, or the system exception's name.
inline std::string CallPeer(CORBA::Object_ptr object, const char* operation, bool returnsString) {
  CORBA::Request_var request = object->_request(operation);
  request->set_return_type(returnsString ? CORBA::_tc_string : CORBA::_tc_void);
  try {
    request->invoke();
  } catch (const CORBA::SystemException& e) {
    return e._name();
  }
  if (CORBA::Exception* e = request->env()->exception()) return e->_name();
  const char* text = "";
  if (returnsString) request->return_value() >>= text;
  return text;
}

}  // namespace ZepTest

#endif
