// YORVPortListener's accept loop: waits for connections, hands each to a
// connection thread, backs off while accept fails, and ends on the stop flag.

#include <zeplibhelper/yorvportlistener.h>

#include <algorithm>
#include <chrono>

#include <dunlib/logger.h>
#include <dunlib/resmanager.h>

#include "../connectivity/socketerrortext.h"
#include "yorvportlistener_connections.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;

namespace {

// A connection waits in slices, so a stop is seen within one.
constexpr double kWaitSliceSeconds = 0.2;
// After a reply: how long in all, and for how many bytes, the client's close is awaited.
constexpr double kCloseWaitSeconds = 1;
constexpr int32_t kMaxDrainedBytes = 64 * 1024;

using Clock = std::chrono::steady_clock;

void LogListenerEvent(uint32_t resourceId) {
  Dunlib400::SLog(0, YORVPortListener::EVENT_CATEGORY, YORVPortListener::EVENT_MESSAGE,
                  Dunlib400::SResManager::LoadStringW(resourceId));
}

Clock::time_point After(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// 1 when the socket became readable, -1 on error, 0 when the deadline passed
// or `stopped` turned true first.
template <class Stopped>
int32_t WaitReadable(CSISocket::Handle socket, Clock::time_point deadline, const Stopped& stopped) {
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0 || stopped()) return 0;
    const int32_t ready = CSISocket::isReadable(socket, std::min(kWaitSliceSeconds, left));
    if (ready != 0) return ready;
  }
}

// Ends the sending side and reads what the client still sends until it
// closes: closing with unread bytes would reset the connection, and the
// client could lose the end of the reply. A client that keeps sending is
// left after kCloseWaitSeconds in all.
template <class Stopped>
void AwaitClientClose(CSISocket::Handle connection, const Stopped& stopped) {
  CSISocket::shutdown(connection, CSISocket::SHUTDOWN_SEND);
  const Clock::time_point deadline = After(kCloseWaitSeconds);
  char discarded[512];
  for (int32_t drained = 0; drained < kMaxDrainedBytes;) {
    if (WaitReadable(connection, deadline, stopped) != 1) return;
    const int32_t n = CSISocket::recv(connection, discarded, sizeof discarded);
    if (n <= 0) return;
    drained += n;
  }
}

}  // namespace

void YORVPortListener::run() {
  {
    Connections connections(MAX_CONNECTIONS, [this](CSISocket::Handle connection, Connections::Progress& progress) {
      using Stage = Connections::Stage;
      const auto stopped = [this] { return m_stopRequested.load(); };
      if (WaitReadable(connection, After(REQUEST_WAIT_SECONDS), stopped) != 1) return;
      if (!progress.enter(Stage::Replying)) return;
      if (!HandleRequest(connection, m_kind, m_ior, m_factoryName)) {
        STRACE(0, u"YORVPortListener::run: handling request failed\n");
        return;
      }
      progress.enter(Stage::AwaitingClose);
      AwaitClientClose(connection, stopped);
    });
    try {
      acceptLoop(connections);
    } catch (...) {
      STRACE(0, u"YORVPortListener::run(): caught an unknown exception!\n");
      LogListenerEvent(RES_LISTENER_ENDED);
    }
  }
  closeListeningSocket();
  CSISocket::uninitialize();
  STRACE(0, u"<--- YORVPortListener::run()\n");
}

void YORVPortListener::acceptLoop(Connections& connections) {
  const auto stopped = [this] { return m_stopRequested.load(); };
  int32_t backoffMs = 0;  // 0 while accept succeeds
  // A stop is seen at the accept of unblock's connection, so the loop never leaves while that
  // connection is still on its way; it leaves without one only when unblock could not connect.
  for (;;) {
    const CSISocket::Handle listening = m_socket.load();
    int32_t ready = listening == CSISocket::INVALID_HANDLE ? -1 : 0;
    while (ready == 0 && !m_unblockFailed) ready = CSISocket::isReadable(listening, ACCEPT_WAIT_SECONDS);
    if (ready != 1) {
      STRACE(0, u"YORVPortListener::run: We are stopped with no connection request on the socket or socket broken\n");
      return;
    }
    const CSISocket::Handle connection = CSISocket::accept(listening);
    if (connection == CSISocket::INVALID_HANDLE) {
      STRACE(0, u"YORVPortListener::run: Error in accept: %1\n", detail::SocketErrorText());
      if (stopped()) return;
      if (backoffMs == 0) LogListenerEvent(RES_ACCEPT_FAILED);
      backoffMs = backoffMs == 0 ? ACCEPT_BACKOFF_FIRST_MS : std::min(2 * backoffMs, ACCEPT_BACKOFF_MAX_MS);
      sleep_with_stop_alarm(std::chrono::milliseconds(backoffMs));
      continue;
    }
    backoffMs = 0;
    if (stopped()) {
      STRACE(0, u"YORVPortListener::run: We are stopped with a fake connection request.  It's properly accepted\n");
      CSISocket::close(connection);
      return;
    }
    if (!connections.tryServe(connection)) CSISocket::close(connection);
  }
}

}  // namespace Zeplibhelper400
