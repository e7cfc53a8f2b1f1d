#ifndef ZEPLIBHELPER_YORVPORTLISTENER_CONNECTIONS_H
#define ZEPLIBHELPER_YORVPORTLISTENER_CONNECTIONS_H

// The accepted connections of one port listener, each served on a thread of
// its own, at most `limit` at once. When every slot is taken, the connection
// furthest from useful gives way to the new one: one already answered and
// awaiting its client's close, else the one that has waited longest for its
// request; one being answered never does. Threads that have ended are joined
// when the next connection comes; the destructor joins the rest.

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include <zeplibhelper/yorvportlistener.h>

namespace Zeplibhelper400 {

class YORVPortListener::Connections {
  struct Worker;

 public:
  // How far a connection has come.
  enum class Stage { AwaitingRequest, Replying, AwaitingClose };

  // A served connection's way of telling how far it has come.
  class Progress {
   public:
    // Moves the connection on to `stage`. False when it was made to give way
    // (its socket is shut down then): the serving function should end.
    bool enter(Stage stage);

   private:
    friend class Connections;
    Progress(Connections& owner, Worker& worker) : owner_(owner), worker_(worker) {}
    Connections& owner_;
    Worker& worker_;
  };

  // Serves one connection, which starts in Stage::AwaitingRequest.
  using Serve = std::function<void(Dunlib400::CSISocket::Handle, Progress&)>;

  Connections(uint32_t limit, Serve serve) : limit_(limit), serve_(std::move(serve)) {}
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  // Hands the connection to a thread of its own, which closes it; when
  // `limit` connections are served, one of them gives way first. False when
  // none can give way or no thread can be had; the connection is then still
  // the caller's.
  bool tryServe(Dunlib400::CSISocket::Handle connection);

 private:
  struct Worker {
    std::thread thread;
    Dunlib400::CSISocket::Handle connection = Dunlib400::CSISocket::INVALID_HANDLE;
    Stage stage = Stage::AwaitingRequest;  // these three under mutex_
    bool evicted = false;
    bool done = false;  // its connection is closed
  };

  void joinFinished();  // mutex_ held
  bool makeRoom();      // mutex_ held

  const uint32_t limit_;
  const Serve serve_;
  std::mutex mutex_;
  std::list<Worker> workers_;  // in accept order
};

}  // namespace Zeplibhelper400

#endif
