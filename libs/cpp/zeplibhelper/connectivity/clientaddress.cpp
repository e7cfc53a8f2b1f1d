// GetClientIP: the peer of the request being served, recorded per thread by
// server interceptors.

#include "zeplibhelper/clientaddress.h"

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <omniORB4/internal/initialiser.h>
#include <omniORB4/omniInterceptors.h>

#include <string>
#include <string_view>

#include "zeplibhelper/textconversion.h"

namespace Zeplibhelper400 {

namespace {

// The peer address of the request this thread serves: "giop:tcp:127.0.0.1:4711",
// "giop:ssl:[::1]:4711"; empty outside an upcall.
thread_local std::string t_peerAddress;

CORBA::Boolean RecordPeer(omni::omniInterceptors::serverReceiveRequest_T::info_T& info) {
  const char* peer = info.peeraddress();
  t_peerAddress = peer ? peer : "";
  return true;
}

CORBA::Boolean ForgetPeerAfterReply(omni::omniInterceptors::serverSendReply_T::info_T&) {
  t_peerAddress.clear();
  return true;
}

CORBA::Boolean ForgetPeerAfterException(omni::omniInterceptors::serverSendException_T::info_T&) {
  t_peerAddress.clear();
  return true;
}

// Interceptors exist only while an ORB does: ORB_init attaches them, destroy
// detaches them. omniORB's initialiser base has no virtual destructor; this
// one object lives as long as the library and is never deleted through it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class PeerRecorder final : public omni::omniInitialiser {
 public:
  PeerRecorder() { omni::omniInitialiser::install(this); }
  void attach() override {
    omni::omniInterceptors* interceptors = omniORB::getInterceptors();
    interceptors->serverReceiveRequest.add(RecordPeer);
    interceptors->serverSendReply.add(ForgetPeerAfterReply);
    interceptors->serverSendException.add(ForgetPeerAfterException);
  }
  void detach() override {
    omni::omniInterceptors* interceptors = omniORB::getInterceptors();
    interceptors->serverReceiveRequest.remove(RecordPeer);
    interceptors->serverSendReply.remove(ForgetPeerAfterReply);
    interceptors->serverSendException.remove(ForgetPeerAfterException);
  }
};
#pragma GCC diagnostic pop
PeerRecorder g_peerRecorder;

// "host:port" or "[v6]:port" after "giop:<transport>:" of the TCP-based transports.
bool SplitPeerAddress(std::string_view address, Dunlib400::SWCharString& host, uint16_t& port) {
  for (std::string_view prefix : {"giop:tcp:", "giop:ssl:"}) {
    if (address.substr(0, prefix.size()) != prefix) continue;
    Dunlib400::SWCharString hostPort;
    if (!hostPort.copyFrom(address.substr(prefix.size()))) return false;
    Dunlib400::SWCharString peerHost;
    int32_t peerPort = -1;
    if (!Dunlib400::CSISocket::splitNamePort(hostPort, peerHost, peerPort) || peerPort < 0) return false;
    host = peerHost;
    port = static_cast<uint16_t>(peerPort);
    return true;
  }
  return false;
}

}  // namespace

bool GetClientIP(CORBA::ORB_ptr, Dunlib400::SWCharString& host, uint16_t& port) {
  if (t_peerAddress.empty()) return false;
  if (SplitPeerAddress(t_peerAddress, host, port)) return true;
  Dunlib400::SAssert(__FILE__, __LINE__, u"false", u"unsupported oci transport type");
  return false;
}

}  // namespace Zeplibhelper400
