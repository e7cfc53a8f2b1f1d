// YORVPortListener::HandleRequest on arbitrary request bytes: a client on
// 127.0.0.1 sends the input and ends its sending side, and the accepted
// connection is handed to HandleRequest. When the first K bytes spell the
// kind (K its length) in any ASCII letter case, the reply is exactly the two
// texts after their big-endian lengths and HandleRequest says so; otherwise
// nothing is sent and it says false. The seeds are the kind in several
// cases, with more bytes, cut, and another kind.

#include <dunlib/csisocket.h>
#include <zeplibhelper/yorvportlistener.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/loopbacklistener.h"

namespace {

using Dunlib400::CSISocket;
using Zeplibhelper400::YORVPortListener;

constexpr double kWaitSeconds = 5;
const std::string kKind = "APSClassFactory";
const std::string kIor = "IOR:0100000016000000";
const std::string kName = "zep.Factory";

std::string BigEndian(size_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

bool AsksForTheKind(const uint8_t* data, size_t size) {
  if (size < kKind.size()) return false;
  for (size_t i = 0; i < kKind.size(); ++i)
    if (std::tolower(data[i]) != std::tolower(static_cast<unsigned char>(kKind[i]))) return false;
  return true;
}

std::string ReadToEnd(CSISocket::Handle socket) {
  std::string bytes;
  char buffer[512];
  while (CSISocket::isReadable(socket, kWaitSeconds) == 1) {
    const int32_t n = CSISocket::recv(socket, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ZepTest::LoopbackListener listener;
  CSISocket::Handle client = CSISocket::INVALID_HANDLE;
  if (CSISocket::connectMulti(u"127.0.0.1", listener.port(), client, CSISocket::FAMILY_IPV4) != 0) std::abort();
  if (size > 0 && CSISocket::send(client, data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) std::abort();
  CSISocket::shutdown(client, CSISocket::SHUTDOWN_SEND);
  const CSISocket::Handle connection = listener.Accept(kWaitSeconds);
  // Everything was sent before the accept, so the one receive sees the whole head.
  if (CSISocket::isReadable(connection, kWaitSeconds) != 1) std::abort();
  const bool answered = YORVPortListener::HandleRequest(connection, u"APSClassFactory", u"IOR:0100000016000000",
                                                        u"zep.Factory");
  CSISocket::shutdown(connection, CSISocket::SHUTDOWN_SEND);
  const std::string reply = ReadToEnd(client);
  CSISocket::close(connection);
  CSISocket::close(client);

  const bool asked = AsksForTheKind(data, size);
  const std::string expected = asked ? BigEndian(kIor.size()) + kIor + BigEndian(kName.size()) + kName : "";
  if (answered != asked || reply != expected) std::abort();
  return 0;
}
