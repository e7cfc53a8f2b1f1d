#ifndef ZEPTEST_HOSTILEDISCOVERYCLIENTS_H
#define ZEPTEST_HOSTILEDISCOVERYCLIENTS_H

// Connections to a discovery listener on 127.0.0.1 that try to hold it, as a
// hostile peer would, from a thread of their own until the object goes. Each
// connection the listener closes is made again at once.
//   Idle: connects and sends nothing.
//   Trickling: sends one byte of the kind every 0.8 s.
//   TricklingAfterReply: asks for the kind, reads the reply, and then sends
//   a byte every 0.8 s instead of closing, until the listener resets it.
//
//   ZepTest::HostileDiscoveryClients idle(port, ZepTest::HostileDiscoveryClients::Kind::Idle, 20);
//   ASSERT_TRUE(idle.AwaitConnected());
//   ... a legitimate GetIOR meanwhile ...

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dunlib/csisocket.h>

namespace ZepTest {

class HostileDiscoveryClients {
 public:
  enum class Kind { Idle, Trickling, TricklingAfterReply };
  static constexpr std::chrono::milliseconds kTrickle{800};

  HostileDiscoveryClients(uint16_t port, Kind kind, size_t count, std::string request = "aps")
      : port_(port), kind_(kind), request_(std::move(request)), clients_(count) {
    thread_ = std::thread([this] { Run(); });
  }
  ~HostileDiscoveryClients() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    for (Client& client : clients_) Close(client);
  }
  HostileDiscoveryClients(const HostileDiscoveryClients&) = delete;
  HostileDiscoveryClients& operator=(const HostileDiscoveryClients&) = delete;

  // Whether every connection was made once within the bound.
  bool AwaitConnected(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, bound, [this] { return connects_ >= clients_.size(); });
  }
  // Whether, within the bound, as many single bytes were sent as there are connections.
  bool AwaitTrickled(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, bound, [this] { return trickled_ >= clients_.size(); });
  }
  // How many connections were made in all.
  size_t connects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connects_;
  }

 private:
  using CSISocket = Dunlib400::CSISocket;
  using Clock = std::chrono::steady_clock;
  struct Client {
    CSISocket::Handle socket = CSISocket::INVALID_HANDLE;
    Clock::time_point nextByte;
  };

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      lock.unlock();
      for (Client& client : clients_) Tend(client);
      lock.lock();
      wake_.notify_all();
      wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; });
    }
  }

  // Reconnects a closed client, reads what came, and sends a byte when one is due.
  void Tend(Client& client) {
    if (client.socket == CSISocket::INVALID_HANDLE && !Connect(client)) return;
    char buffer[4096];
    while (CSISocket::isReadable(client.socket, 0) == 1) {
      const int32_t n = CSISocket::recv(client.socket, buffer, sizeof buffer);
      if (n > 0) continue;
      // The end of a reply is only the listener's half close to this kind: it goes on sending.
      if (n == 0 && kind_ == Kind::TricklingAfterReply) break;
      Close(client);
      return;
    }
    if (kind_ == Kind::Idle || Clock::now() < client.nextByte) return;
    if (CSISocket::send(client.socket, request_.data(), 1) != 1) {  // reset by the listener
      Close(client);
      return;
    }
    client.nextByte = Clock::now() + kTrickle;
    std::lock_guard<std::mutex> lock(mutex_);
    ++trickled_;
  }

  bool Connect(Client& client) {
    if (CSISocket::connectMulti(u"127.0.0.1", port_, client.socket, CSISocket::FAMILY_IPV4) != 0) {
      client.socket = CSISocket::INVALID_HANDLE;
      return false;
    }
    client.nextByte = Clock::now() + kTrickle;
    if (kind_ == Kind::TricklingAfterReply)
      CSISocket::send(client.socket, request_.data(), static_cast<int32_t>(request_.size()));
    std::lock_guard<std::mutex> lock(mutex_);
    ++connects_;
    return true;
  }

  static void Close(Client& client) {
    if (client.socket != CSISocket::INVALID_HANDLE) CSISocket::close(client.socket);
    client.socket = CSISocket::INVALID_HANDLE;
  }

  const uint16_t port_;
  const Kind kind_;
  const std::string request_;
  std::vector<Client> clients_;  // the thread's own
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  size_t connects_ = 0;
  size_t trickled_ = 0;
  std::thread thread_;
};

}  // namespace ZepTest

#endif
