#ifndef ZEPLIBHELPER_YORVPORTLISTENER_H
#define ZEPLIBHELPER_YORVPORTLISTENER_H

// YORVPortListener: the answering side of the discovery exchange that GetIOR
// asks (getior.h). A thread that listens on one TCP port of one address
// family; a client connects and sends a server kind (its bytes, no length, no
// terminator). When the first receive holds exactly the listener's kind, in
// any ASCII letter case, the listener answers the factory's IOR text and its
// name, each after a 4-byte big-endian length, and closes the connection; any
// other request is closed without an answer.
//
//   JTCHandleT<YORVPortListener> listener(
//       new YORVPortListener(u"demo.Server", u"aps", ior, u"", CSISocket::FAMILY_IPV4, 6400));
//   if (listener->setUp()) listener->start();
//   ...
//   YORVPortListener::stopListener(listener);   // unblock, stop, join, close
//
// Connections are served concurrently, each on a thread of its own, up to
// MAX_CONNECTIONS at once. Each waits at most REQUEST_WAIT_SECONDS for its
// request; after the reply the listener waits about a second in all for the
// client to close, and both waits end at a stop. When every slot is taken, a
// new connection takes the slot of one already answered and awaiting its
// close, else of the one that has waited longest for its request, which is
// closed unanswered; when all are being answered, the new one is closed at
// once. A peer that holds connections open thus cannot keep a legitimate
// client out, nor delay a stop. A failing accept is
// retried after a pause that doubles up to ACCEPT_BACKOFF_MAX_MS, and each run
// of failures writes one event-log record.

#include <atomic>
#include <cstdint>
#include <memory>

#include <dunlib/csisocket.h>
#include <dunlib/swcharstring.h>
#include <dunlib/terminatingthread.h>

namespace Zeplibhelper400 {

class YORVPortListener : public Dunlib400::TerminatingThread {
 public:
  static constexpr uint32_t MAX_CONNECTIONS = 16;
  static constexpr double REQUEST_WAIT_SECONDS = 5;
  static constexpr double ACCEPT_WAIT_SECONDS = 10;
  static constexpr int32_t LISTEN_BACKLOG = 128;
  static constexpr int32_t ACCEPT_BACKOFF_FIRST_MS = 10;
  static constexpr int32_t ACCEPT_BACKOFF_MAX_MS = 1000;

  // Event-log record of listener failures: category, message, and the
  // resources of its parameter for accept failures and for an ended loop.
  static constexpr int32_t EVENT_CATEGORY = 13;
  static constexpr uint32_t EVENT_MESSAGE = 34200;
  static constexpr uint32_t RES_ACCEPT_FAILED = 46301;
  static constexpr uint32_t RES_LISTENER_ENDED = 46302;

  // interfaceName: a host name or numeric address to bind; empty binds every
  // local address of the family. port is never 0.
  YORVPortListener(const Dunlib400::SWCharString& factoryName, const Dunlib400::SWCharString& kind,
                   const Dunlib400::SWCharString& ior, const Dunlib400::SWCharString& interfaceName,
                   uint16_t family, uint16_t port);
  YORVPortListener(const YORVPortListener&) = delete;
  YORVPortListener& operator=(const YORVPortListener&) = delete;

  // Binds and listens, on the caller's thread, before start(). True when the
  // listener holds a listening socket.
  bool setUp();
  // The accept loop.
  void run() override;
  // Sets the stop flag and wakes the accept loop with a connection of its own.
  void unblock();

  // Serves one accepted connection: true when the whole reply was sent.
  static bool HandleRequest(Dunlib400::CSISocket::Handle connection, const Dunlib400::SWCharString& kind,
                            const Dunlib400::SWCharString& ior, const Dunlib400::SWCharString& factoryName);

  // The factory's stop routine: unblock, stop, join, close the socket if
  // still held, release the handle. A null handle is left alone.
  static void stopListener(Dunlib400::JTCHandleT<YORVPortListener>& listener);

  uint16_t port() const noexcept { return m_port; }
  // True after setUp when the listener's address is a loopback address.
  bool isLoopback() const noexcept { return m_loopback; }

 protected:
  ~YORVPortListener() override;

 private:
  class Connections;

  void acceptLoop(Connections& connections);
  void closeListeningSocket();

  const Dunlib400::SWCharString m_factoryName;
  const Dunlib400::SWCharString m_ior;
  const Dunlib400::SWCharString m_interface;
  const uint16_t m_family;
  const uint16_t m_port;
  bool m_loopback = false;
  const Dunlib400::SWCharString m_kind;
  std::atomic<Dunlib400::CSISocket::Handle> m_socket{Dunlib400::CSISocket::INVALID_HANDLE};
  std::atomic<bool> m_stopRequested{false};
  // Set when unblock could not reach the socket: the accept loop then ends without a connection.
  std::atomic<bool> m_unblockFailed{false};
};

}  // namespace Zeplibhelper400

#endif
