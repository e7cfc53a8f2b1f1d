// YORVPortListener: set-up, waking the accept loop, and the stop routine.

#include <zeplibhelper/yorvportlistener.h>

#include <dunlib/logger.h>

#include "assertreport.h"
#include "../connectivity/socketerrortext.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;

namespace {

constexpr const char* kThreadName = "YORVPortListener";

// The interface to bind or reach, or this machine's name when there is none.
SWCharString HostOf(const SWCharString& interfaceName) {
  SWCharString host = interfaceName;
  if (host.isEmpty()) CSISocket::gethostname(host);
  return host;
}

// Connects the socket to host:port and closes it; true when it connected.
bool ConnectAndClose(CSISocket::Handle socket, uint16_t family, const SWCharString& host, uint16_t port) {
  // The socket is closed whether or not the connection succeeds, so the caller must not use the
  // handle again.
  const bool connected = CSISocket::connectEx(socket, host, port, family) == 0;
  CSISocket::close(socket);
  return connected;
}

}  // namespace

YORVPortListener::YORVPortListener(const SWCharString& factoryName, const SWCharString& kind,
                                   const SWCharString& ior, const SWCharString& interfaceName, uint16_t family,
                                   uint16_t port)
    : TerminatingThread(kThreadName),
      m_factoryName(factoryName),
      m_ior(ior),
      m_interface(interfaceName),
      m_family(family),
      m_port(port),
      m_kind(kind) {}

// Covers a listener that did not go through stopListener; otherwise the handle is already invalid
// and nothing is closed.
YORVPortListener::~YORVPortListener() { closeListeningSocket(); }

// On true, m_socket holds a listening socket; on false, the new socket is closed and the
// initialize call is balanced by uninitialize.
bool YORVPortListener::setUp() {
  CSISocket::initialize();
  if (m_port == 0) ZEP_REPORT_ASSERTION("m_port>0");
  STRACE(0, u"YORVPortListener: %1 <%2> listening on port %3 now!\n", m_factoryName, m_kind, m_port);

  CSISocket::SocketAddress address = CSISocket::SocketAddress::any(m_family);
  // An interface that cannot be resolved is not fatal: the listener falls back to all interfaces.
  // The address is assigned afresh because the failed lookup was given it to fill.
  if (!m_interface.isEmpty() && !CSISocket::gethostbyname(m_interface, m_family, address)) {
    STRACE(0, u"YORVPortListener::run: Error in getting IP addr of host %1.  Error: %2\n", m_interface, detail::SocketErrorText());
    STRACE(0, u"...listening INADDR_ANY");
    address = CSISocket::SocketAddress::any(m_family);
  }
  // Set after the lookup, since both the lookup and the fallback can replace the address.
  address.setPort(m_port);

  STRACE(0, u"YORVPortListener::run: create socket\n");
  const CSISocket::Handle socket = CSISocket::socket(m_family);
  // The chain below stops at the first step that fails, and failure then names that step; null
  // means the socket is listening.
  const char16_t* failure = nullptr;
  if (socket == CSISocket::INVALID_HANDLE)
    failure = u"YORVPortListener::run: Error in creating socket: %1\n";
  else if (CSISocket::bind(socket, address) != 0)
    failure = u"YORVPortListener::run: CSISocket::bind() failed: %1\n";
  else if (CSISocket::listen(socket, LISTEN_BACKLOG) != 0)
    failure = u"YORVPortListener::run: CSISocket::listen() failed: %1\n";
  if (failure) {
    // The error text is fetched before close and uninitialize, which could change the last socket
    // error.
    STRACE(0, failure, detail::SocketErrorText());
    if (socket != CSISocket::INVALID_HANDLE) CSISocket::close(socket);
    CSISocket::uninitialize();
    return false;
  }
  // Stored only once the socket is listening, so a failed set-up leaves no handle behind for
  // closeListeningSocket.
  m_socket = socket;
  const SWCharString host = HostOf(m_interface);
  m_loopback = m_family == CSISocket::FAMILY_IPV4 ? CSISocket::isLoopbackIPv4(host) : CSISocket::isLoopbackIPv6(host);
  return true;
}

void YORVPortListener::unblock() {
  // Set before the connection is made, so that a loop woken by it can already see the request.
  m_stopRequested = true;
  const CSISocket::Handle socket = CSISocket::socket(m_family);
  if (socket == CSISocket::INVALID_HANDLE) {
    STRACE(0, u"YORVPortListener::unblock: Fail to unblock due to socket creation failure\n");
    m_unblockFailed = true;
    return;
  }
  if (ConnectAndClose(socket, m_family, HostOf(m_interface), m_port)) {
    STRACE(0, u"YORVPortListener::unblock: Successfully faked connection to listening socket to unblock\n");
    return;
  }
  // The second attempt goes through loopback, which reaches a listener bound to all interfaces
  // even if the machine's own name does not resolve. It needs a new socket because ConnectAndClose
  // has closed the first.
  const SWCharString loopback = m_family == CSISocket::FAMILY_IPV4 ? u"127.0.0.1" : u"::1";
  const CSISocket::Handle retry = CSISocket::socket(m_family);
  if (retry != CSISocket::INVALID_HANDLE && ConnectAndClose(retry, m_family, loopback, m_port)) return;
  m_unblockFailed = true;
  ZEP_REPORT_ASSERTION("false", "YORVPortListener::unblock: Fail to unblock listening due to connect failure\n");
}

void YORVPortListener::closeListeningSocket() {
  // Taking the handle and marking it invalid is one step, so a repeated call finds nothing to
  // close and a handle is not closed twice.
  const CSISocket::Handle socket = m_socket.exchange(CSISocket::INVALID_HANDLE);
  if (socket != CSISocket::INVALID_HANDLE) CSISocket::close(socket);
}

void YORVPortListener::stopListener(Dunlib400::JTCHandleT<YORVPortListener>& listener) {
  if (!listener) return;
  // The order matters: the wake-up connection lets a blocked accept return, join waits for the
  // thread to end, and only then is the socket closed, so the thread cannot be using a handle that
  // has been released. Clearing listener makes a second call return at once.
  listener->unblock();
  listener->stop();
  STRACE(0, u"SIHello: waiting for socket thread to terminate!\n");
  listener->join();
  listener->closeListeningSocket();
  listener = nullptr;
}

}  // namespace Zeplibhelper400
