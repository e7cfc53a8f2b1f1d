/*
 * Answers discovery requests from a single background thread. The reply is assembled once in the
 * constructor and not changed afterwards, so the thread reads it without a lock. Start opens the
 * socket and launches the thread; Stop raises an atomic flag, joins the thread and only then
 * closes the socket the thread was using.
 */
#include "discoverylistener.h"

#include <cctype>

namespace ZepDemo {
namespace {

using Dunlib400::CSISocket;

constexpr double kAcceptPollSeconds = 0.5;
constexpr double kRequestWaitSeconds = 5;

void AppendWithLength(std::string& reply, const std::string& text) {
  const auto length = static_cast<uint32_t>(text.size());
  // Sends the highest byte first: a length of 300 (0x12C) becomes the bytes 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) reply.push_back(static_cast<char>((length >> shift) & 0xFF));
  reply += text;
}

bool SameKind(const char* received, size_t length, const std::string& kind) {
  if (length != kind.size()) return false;
  // The casts matter because tolower is undefined for negative values, which a plain char above
  // 0x7F can be.
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(received[i])) != std::tolower(static_cast<unsigned char>(kind[i])))
      return false;
  return true;
}

}  // namespace

DiscoveryListener::DiscoveryListener(std::string kind, std::string ior, std::string factoryName)
    : kind_(std::move(kind)) {
  AppendWithLength(reply_, ior);
  AppendWithLength(reply_, factoryName);
}

DiscoveryListener::~DiscoveryListener() { Stop(); }

int32_t DiscoveryListener::Start(const char16_t* host, uint16_t port) {
  if (!CSISocket::initialize()) return -1;
  CSISocket::SocketAddress address;
  listener_ = CSISocket::socket(CSISocket::FAMILY_IPV4);
  bool listening = listener_ != CSISocket::INVALID_HANDLE &&
                   CSISocket::gethostbyname(host, CSISocket::FAMILY_IPV4, address);
  if (listening) {
    address.setPort(port);
    listening = CSISocket::bind(listener_, address) == 0 && CSISocket::listen(listener_, 8) == 0;
  }
  // Asking the socket gives the real port even when 0 was requested. Any failed step above also
  // ends as -1 here, so one block cleans up and balances initialize.
  const int32_t boundPort = listening ? CSISocket::getlocalport(listener_) : -1;
  if (boundPort < 0) {
    if (listener_ != CSISocket::INVALID_HANDLE) CSISocket::close(listener_);
    listener_ = CSISocket::INVALID_HANDLE;
    CSISocket::uninitialize();
    return -1;
  }
  // Started last, so that the thread sees a listener_ that is already set.
  thread_ = std::thread([this] { Run(); });
  return boundPort;
}

void DiscoveryListener::Stop() {
  // The flag is never cleared, so a thread started after Stop would end at once.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  // Covers a Start that failed or never ran, and the destructor's call after an explicit Stop.
  if (listener_ == CSISocket::INVALID_HANDLE) return;
  CSISocket::close(listener_);
  listener_ = CSISocket::INVALID_HANDLE;
  CSISocket::uninitialize();
}

void DiscoveryListener::Run() {
  while (!stopping_) {
    // Waiting in half-second slices lets the loop notice stopping_; a plain blocking accept would
    // hold up the join until a client came.
    const int32_t ready = CSISocket::isReadable(listener_, kAcceptPollSeconds);
    if (ready < 0) return;
    if (ready == 0) continue;
    const CSISocket::Handle connection = CSISocket::accept(listener_);
    if (connection == CSISocket::INVALID_HANDLE) continue;
    if (AsksForThisKind(connection))
      CSISocket::send(connection, reply_.data(), static_cast<int32_t>(reply_.size()));
    CSISocket::close(connection);
  }
}

// As the factory's own listener does: one receive of at most the kind's
// length, after at most kRequestWaitSeconds.
bool DiscoveryListener::AsksForThisKind(CSISocket::Handle connection) const {
  // A silent client occupies the only thread for up to five seconds, while others wait to be
  // accepted.
  if (CSISocket::isReadable(connection, kRequestWaitSeconds) != 1) return false;
  // The buffer is as long as the kind, so bytes beyond it are not compared. With the 15-byte
  // "APSClassFactory", a receive of 10 bytes fails on length.
  std::string request(kind_.size(), '\0');
  const int32_t received = CSISocket::recv(connection, request.data(), static_cast<int32_t>(request.size()));
  return received > 0 && SameKind(request.data(), static_cast<size_t>(received), kind_);
}

}  // namespace ZepDemo
