// Parallel reachability test: non-blocking connects to every target under one deadline.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "csisocket_posix.h"

namespace Dunlib400 {
namespace {

// A connection under way to one address of one target.
struct Attempt {
  int fd;
  size_t target;
  size_t endpoint;  // 0 the target's host and port, n its moreAddresses[n - 1]
};

// The endpoint's host and port become the target's, once one answers.
void MarkUp(CSISocket::ServerToPing& target, size_t endpoint) {
  if (target.up) return;
  target.up = true;
  if (endpoint == 0) return;
  const CSISocket::Endpoint answered = target.moreAddresses[endpoint - 1];
  target.host = answered.host;
  target.port = answered.port;
}

// Starts non-blocking connects to every address of one endpoint; one that
// completes at once marks the target up.
void StartAttempts(SIArray<CSISocket::ServerToPing>& targets, size_t index, size_t endpoint,
                   std::vector<Attempt>& attempts) {
  CSISocket::ServerToPing& target = targets[index];
  const SWCharString& host = endpoint == 0 ? target.host : target.moreAddresses[endpoint - 1].host;
  const int32_t port = endpoint == 0 ? target.port : target.moreAddresses[endpoint - 1].port;
  if (port <= 0 || port > 65535) return;
  detail::AddrInfoList list = detail::Resolve(host, CSISocket::FAMILY_UNSPEC, port);
  for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next) {
    int fd = ::socket(entry->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    if (!detail::SetNonBlocking(fd, true)) {
      ::close(fd);
      continue;
    }
    if (::connect(fd, entry->ai_addr, entry->ai_addrlen) == 0) {
      MarkUp(target, endpoint);
      ::close(fd);
      return;
    }
    if (errno == EINPROGRESS || errno == EINTR) {
      attempts.push_back({fd, index, endpoint});
    } else {
      ::close(fd);
    }
  }
}

bool Connected(int fd) {
  int soError = 0;
  socklen_t size = sizeof soError;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size) == 0 && soError == 0;
}

}  // namespace

int32_t CSISocket::ping(SIArray<ServerToPing>& targets, int32_t seconds) {
  const detail::Clock::time_point deadline = detail::DeadlineAfter(seconds);
  std::vector<Attempt> attempts;
  for (size_t i = 0; i < targets.size(); ++i) {
    targets[i].up = false;
    for (size_t endpoint = 0; endpoint <= targets[i].moreAddresses.size() && !targets[i].up; ++endpoint)
      StartAttempts(targets, i, endpoint, attempts);
  }
  while (!attempts.empty()) {
    std::vector<pollfd> waits;
    waits.reserve(attempts.size());
    for (const Attempt& a : attempts) waits.push_back({a.fd, POLLOUT, 0});
    int ready = ::poll(waits.data(), waits.size(), detail::RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    std::vector<Attempt> pending;
    for (size_t i = 0; i < attempts.size(); ++i) {
      if (waits[i].revents == 0) {
        pending.push_back(attempts[i]);
        continue;
      }
      if (Connected(attempts[i].fd)) MarkUp(targets[attempts[i].target], attempts[i].endpoint);
      ::close(attempts[i].fd);
    }
    attempts.swap(pending);
  }
  for (const Attempt& a : attempts) ::close(a.fd);
  int32_t up = 0;
  for (const ServerToPing& t : targets) up += t.up ? 1 : 0;
  return up;
}

}  // namespace Dunlib400
