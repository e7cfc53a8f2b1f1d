// GetIOR's reply reader on arbitrary peer bytes: a listener on 127.0.0.1
// reads the request, sends the input and closes. A reply holding a complete
// IOR text and name within their limits gives GETIOR_OK with exactly those
// bytes; anything else gives GETIOR_FAILED. The seeds are whole, cut and
// over-long replies.

#include <dunlib/csisocket.h>
#include <zeplibhelper/getior.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/loopbacklistener.h"

namespace {

using Dunlib400::CSISocket;
using Zeplibhelper400::GETIOR_MAX_IOR_LENGTH;
using Zeplibhelper400::GETIOR_MAX_NAME_LENGTH;

constexpr size_t kRequestSize = sizeof "APSClassFactory" - 1;  // the default kind GetIOR sends
constexpr double kWaitSeconds = 5;

// Each input is served on one accepted connection: the request is read, the
// reply sent, the connection closed.
void Serve(const ZepTest::LoopbackListener& listener, const uint8_t* reply, size_t size) {
  const CSISocket::Handle connection = listener.Accept(kWaitSeconds);
  char request[kRequestSize];
  size_t got = 0;
  while (got < kRequestSize && CSISocket::isReadable(connection, kWaitSeconds) == 1) {
    const int32_t n = CSISocket::recv(connection, request + got, static_cast<int32_t>(kRequestSize - got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // The client may already have given up and closed; a failed send is part of the case.
  if (size > 0) CSISocket::send(connection, reply, static_cast<int32_t>(size));
  CSISocket::close(connection);
}

// The texts of a well-formed reply, or nothing when GetIOR must fail.
struct Expected {
  std::string ior;
  std::string name;
};

std::optional<std::string> TakeText(const uint8_t* data, size_t size, size_t& pos, uint32_t limit) {
  if (size - pos < 4) return std::nullopt;
  const uint32_t length = (uint32_t{data[pos]} << 24) | (uint32_t{data[pos + 1]} << 16) |
                          (uint32_t{data[pos + 2]} << 8) | uint32_t{data[pos + 3]};
  pos += 4;
  if (length > limit || size - pos < length) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(data + pos), length);
  pos += length;
  return text;
}

std::optional<Expected> Parse(const uint8_t* data, size_t size) {
  size_t pos = 0;
  std::optional<std::string> ior = TakeText(data, size, pos, GETIOR_MAX_IOR_LENGTH);
  if (!ior) return std::nullopt;
  std::optional<std::string> name = TakeText(data, size, pos, GETIOR_MAX_NAME_LENGTH);
  if (!name) return std::nullopt;
  return Expected{*ior, *name};
}

bool Holds(const std::vector<char>& buffer, uint32_t length, const std::string& text) {
  return length == text.size() + 1 && std::memcmp(buffer.data(), text.data(), text.size()) == 0 &&
         buffer[text.size()] == '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ZepTest::LoopbackListener listener = [] {
    Zeplibhelper400::SetGetIORWaitsForTesting(kWaitSeconds, kWaitSeconds);
    return ZepTest::LoopbackListener();
  }();
  std::thread peer([&] { Serve(listener, data, size); });
  std::vector<char> ior(GETIOR_MAX_IOR_LENGTH + 1, 'x');
  std::vector<char> name(GETIOR_MAX_NAME_LENGTH + 1, 'x');
  uint32_t iorLength = static_cast<uint32_t>(ior.size());
  uint32_t nameLength = static_cast<uint32_t>(name.size());
  const int result = GetIOR("127.0.0.1", listener.port(), nullptr, ior.data(), &iorLength, name.data(), &nameLength);
  peer.join();

  const std::optional<Expected> expected = Parse(data, size);
  if (!expected) {
    if (result != GETIOR_FAILED) std::abort();
    return 0;
  }
  if (result != GETIOR_OK || !Holds(ior, iorLength, expected->ior) || !Holds(name, nameLength, expected->name))
    std::abort();
  return 0;
}
