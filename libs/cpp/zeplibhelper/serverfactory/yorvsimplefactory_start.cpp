// The server factory's start and stop: the library, registration,
// listeners, killServer.

#include <zeplibhelper/yorvsimplefactory.h>

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <zeplibhelper/clientaddress.h>

#include "../assertreport.h"
#include "../values/decimaltext.h"
#include "factoryaddressing.h"
#include "factorymessages.h"
#include "nslibraryonce.h"
#include "yorvsimplefactorynsthread.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using Dunlib400::JTCHandleT;
using Dunlib400::SWCharString;

namespace {

// One lock for all factories in the process. It is allocated once and never deleted, so it stays
// usable while static objects are being destroyed. Being recursive, it lets a thread that is
// already inside killServer enter again.
std::recursive_mutex& KillLock() {
  static std::recursive_mutex* const lock = new std::recursive_mutex;
  return *lock;
}

// Turns a load failure into a YORVSimpleFactoryException, so callers of startServer do not have to
// handle the shared library's own exception type. The loader's text goes to the assertion report,
// not into the exception.
void LoadLibraryOnce(const SWCharString& nameServer) {
  try {
    detail::FactoryNSLibrary().Load();
  } catch (const Dunlib400::CSharedLibraryException& e) {
    std::string file;
    detail::NSLibraryOnce::FileName().copyTo(file);
    ZEP_REPORT_ASSERTION("FALSE", "YORVSimpleFactory::startServer: cannot load " + file + ": " + e.what());
    throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_NamingService, nameServer, SWCharString());
  }
}

// Sums up one listener for ListenersToStart: whether an interface was named, whether it was set
// up, and whether it is loopback. The last is asked only of a listener that was set up and is
// false otherwise.
detail::ListenerState StateOf(const JTCHandleT<YORVPortListener>& listener, bool setUp,
                              const SWCharString& interfaceName) {
  return detail::ListenerState{!interfaceName.isEmpty(), setUp, setUp && listener->isLoopback()};
}

// Carries out the decision for one listener. A listener that is not wanted is stopped rather than
// left holding what setUp acquired.
void StartOrDiscard(JTCHandleT<YORVPortListener>& listener, bool start, const char16_t* trace) {
  if (start) {
    if (trace) STRACE(0, trace);
    listener->start();
  } else {
    YORVPortListener::stopListener(listener);
  }
}

}  // namespace

// A name and a port are each optional, but one must be given. A name alone registers and opens no
// port; a port alone opens listeners without registering; with both, registration comes first. A
// name with m_register false skips the name service, though the library is loaded in every case.
void YORVSimpleFactory::startServer() {
  LoadLibraryOnce(m_nameServer);
  STRACE(0, u"SIHello: YORVFactory started\n");
  if (m_name.isEmpty() && m_port == 0)
    throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_Parameters, m_name, SWCharString());
  if (!m_name.isEmpty() && m_register) registerAtStartup();
  if (m_port == 0) return;
  if (CSISocket::is_port_in_use(m_port, true))
    throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_Socket,
                                     detail::FactoryMessage(detail::RES_PORT_IN_USE),
                                     SWCharString(u"\nPort is in use: ") + detail::DecimalText(m_port));
  openListeners();
}

// Sets up both address families before starting either, because the choice depends on the pair:
// naming an interface for one family can keep the other from being started.
void YORVSimpleFactory::openListeners() {
  CORBA::Object_var self = _this();
  // Both listeners get the same stringified reference to this factory, made once here.
  CORBA::String_var iorText = m_orb->object_to_string(self.in());
  SWCharString ior;
  ior.copyFrom(iorText.in());
  STRACE(0, u"before create socket");
  m_ipv6Listener = JTCHandleT<YORVPortListener>(
      new YORVPortListener(m_name, m_kind, ior, m_ipv6Interface, CSISocket::FAMILY_IPV6, m_port));
  const bool ipv6Up = m_ipv6Listener->setUp();
  m_ipv4Listener = JTCHandleT<YORVPortListener>(
      new YORVPortListener(m_name, m_kind, ior, m_ipv4Interface, CSISocket::FAMILY_IPV4, m_port));
  const bool ipv4Up = m_ipv4Listener->setUp();
  // The arguments are IPv4 first and IPv6 second, the reverse of the order in which the listeners
  // were set up.
  const detail::ListenerStart start = detail::ListenersToStart(StateOf(m_ipv4Listener, ipv4Up, m_ipv4Interface),
                                                               StateOf(m_ipv6Listener, ipv6Up, m_ipv6Interface));
  // Both listeners are stopped before the throw, so a failed start leaves neither of them behind.
  if (start.noSocket) {
    YORVPortListener::stopListener(m_ipv4Listener);
    YORVPortListener::stopListener(m_ipv6Listener);
    throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_Socket,
                                     detail::FactoryMessage(detail::RES_NO_SOCKET),
                                     SWCharString(u"Fail to create socket or bind to port ") +
                                         detail::DecimalText(m_port));
  }
  if (!ipv4Up) STRACE(0, u"IPv4 not okay");
  if (!ipv6Up) STRACE(0, u"IPv6 not okay");
  if (start.ipv4Unnamed)
    STRACE(0, u"Not starting an IPv4 listener because the interface for an IPv6 stack was explicitly specified. An "
              u"interface must be explicitly specified for the IPv4 to be listened on.");
  if (start.ipv6Unnamed)
    STRACE(0, u"Not starting an IPv6 listener because the interface for an IPv4 stack was explicitly specified. An "
              u"interface must be explicitly specified for the IPv6 to be listened on.");
  StartOrDiscard(m_ipv4Listener, start.startIPv4, start.ipv4Trace);
  StartOrDiscard(m_ipv6Listener, start.startIPv6, start.ipv6Trace);
}

// Each join waits for the rebind thread to finish, so afterwards it can neither bind the name nor
// use the name server handle. unregister depends on that.
void YORVSimpleFactory::stopWorkerThreads() {
  YORVPortListener::stopListener(m_ipv4Listener);
  YORVPortListener::stopListener(m_ipv6Listener);
  if (m_rebindThread) {
    m_rebindThread->stop();
    STRACE(0, u"SIHello: waiting for factory register thread to terminate!\n");
    // stop has to come first: it asks the thread to end, and without it the join could wait for as
    // long as the retries go on.
    m_rebindThread->join();
    m_rebindThread = nullptr;
  }
}

// Two different jobs, chosen by how. KILL_BY_SERVER only starts a separate stop thread and returns
// with listeners and registration untouched; any other value takes this factory down within the
// call. The caller's address is looked up purely for the trace.
void YORVSimpleFactory::killServer(CORBA::UShort how) {
  std::lock_guard<std::recursive_mutex> held(KillLock());
  STRACE(0, u"--> YORVSimpleFactory::killServer(%1)", how);
  SWCharString caller;
  uint16_t callerPort = 0;
  if (GetClientIP(m_orb.in(), caller, callerPort))
    STRACE(0, u"YORVSimpleFactory::killServer: asked by %1:%2", caller, callerPort);
  if (how == KILL_BY_SERVER) {
    JTCHandleT<detail::SIServerStopThread> stopper(new detail::SIServerStopThread);
    stopper->start();
    return;
  }
  // The order matters: the threads end first, then the name is withdrawn and the handle closed,
  // and _dispose comes last because the steps before it still work on this object.
  stopWorkerThreads();
  unregister();
  _dispose();
  STRACE(0, u"<-- YORVSimpleFactory::killServer %1", how);
}

}  // namespace Zeplibhelper400
