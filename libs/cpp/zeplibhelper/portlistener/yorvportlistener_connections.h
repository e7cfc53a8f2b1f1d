#ifndef ZEPLIBHELPER_YORVPORTLISTENER_CONNECTIONS_H
#define ZEPLIBHELPER_YORVPORTLISTENER_CONNECTIONS_H

// The accepted connections of one port listener, each served on a thread of
// its own, at most `limit` at once. Threads that have ended are joined when
// the next connection comes; the destructor joins the rest.

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include <zeplibhelper/yorvportlistener.h>

namespace Zeplibhelper400 {

class YORVPortListener::Connections {
 public:
  using Serve = std::function<void(Dunlib400::CSISocket::Handle)>;

  Connections(uint32_t limit, Serve serve) : limit_(limit), serve_(std::move(serve)) {}
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  // Hands the connection to a thread of its own, which closes it. False when
  // `limit` connections are being served or no thread can be had; the
  // connection is then still the caller's.
  bool tryServe(Dunlib400::CSISocket::Handle connection);

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };

  void joinFinished();  // mutex_ held

  const uint32_t limit_;
  const Serve serve_;
  std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace Zeplibhelper400

#endif
