#ifndef ZEPDEMO_DISCOVERYLISTENER_H
#define ZEPDEMO_DISCOVERYLISTENER_H

// DiscoveryListener: the sample server's answer to the discovery exchange
// that GetIOR asks (zeplibhelper/getior.h), on one IPv4 address. A client
// connects and sends a server kind (its bytes, nothing else); when it is this
// server's kind, in any letter case, the listener answers the factory's IOR
// text and name, each after a 4-byte big-endian length, and closes the
// connection. Any other request is closed without an answer.
//
// A stand-in for the server factory's own port listener: one thread, one
// connection at a time, and every wait of it lasts at most a few seconds, so
// Stop returns within about a second.
//
//   ZepDemo::DiscoveryListener listener("APSClassFactory", ior, "demo.SampleServer");
//   int32_t port = listener.Start(u"127.0.0.1", 0);   // 0: any free port
//   ...
//   listener.Stop();

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include <dunlib/csisocket.h>

namespace ZepDemo {

class DiscoveryListener {
 public:
  DiscoveryListener(std::string kind, std::string ior, std::string factoryName);
  ~DiscoveryListener();  // stops
  DiscoveryListener(const DiscoveryListener&) = delete;
  DiscoveryListener& operator=(const DiscoveryListener&) = delete;

  // Listens on host (a numeric IPv4 address) and port and starts answering;
  // the port listened on, or -1 (with the socket error in
  // CSISocket::getLastError) when it cannot listen. Call it once.
  int32_t Start(const char16_t* host, uint16_t port);
  void Stop();

 private:
  void Run();
  bool AsksForThisKind(Dunlib400::CSISocket::Handle connection) const;

  const std::string kind_;
  std::string reply_;  // both texts, each after its length
  Dunlib400::CSISocket::Handle listener_ = Dunlib400::CSISocket::INVALID_HANDLE;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace ZepDemo

#endif
