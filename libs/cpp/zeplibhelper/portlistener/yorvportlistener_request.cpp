// YORVPortListener::HandleRequest: one discovery request and its reply.

#include <zeplibhelper/yorvportlistener.h>

#include <cctype>
#include <string>
#include <vector>

#include <dunlib/logger.h>
#include <dunlib/narrowstring.h>

#include "../connectivity/socketerrortext.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using Dunlib400::SAnsiString;
using Dunlib400::SWCharString;

namespace {

SAnsiString Narrow(const SWCharString& text) {
  SAnsiString narrow;
  narrow.copyFrom(text.view());
  return narrow;
}

// Received bytes for a trace, one code unit each: any bytes can be shown.
SWCharString BytesForTrace(const std::vector<char>& bytes, size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) text.push_back(static_cast<unsigned char>(bytes[i]));
  return SWCharString(std::move(text));
}

// The cast keeps bytes above 0x7F from reaching tolower as negative values, for which it is
// undefined.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A send that takes fewer bytes than asked counts as a failure; the rest is not retried.
bool SendAll(CSISocket::Handle connection, const void* data, size_t length) {
  return CSISocket::send(connection, data, static_cast<int32_t>(length)) == static_cast<int32_t>(length);
}

// Sends the length as four bytes, highest first, whatever the machine's byte order: 300 (0x012C)
// goes out as 00 00 01 2C.
bool SendLength(CSISocket::Handle connection, size_t length) {
  const auto n = static_cast<uint32_t>(length);
  const unsigned char bytes[4] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                  static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
  return SendAll(connection, bytes, sizeof bytes);
}

}  // namespace

// Reads as many bytes as the kind has and compares them without case. On a match the reply is two
// counted strings, the ior and then the factory name. After a false result run skips the wait for
// the client's close, and the connection is closed at once.
bool YORVPortListener::HandleRequest(CSISocket::Handle connection, const SWCharString& kind, const SWCharString& ior,
                                     const SWCharString& factoryName) {
  const SAnsiString expected = Narrow(kind);
  const size_t k = expected.length();
  // The extra byte keeps the buffer non-empty even when the kind is.
  std::vector<char> received(k + 1, '\0');
  const int32_t count = CSISocket::recv(connection, received.data(), static_cast<int32_t>(k));
  if (count < 0) {
    STRACE(0, u"YORVPortListener::HandleRequest: Error in recv: %1\n", detail::SocketErrorText());
    return false;
  }
  // A short count, including 0 from a client that closed without sending, is a mismatch when the
  // kind is not empty, and the comparison is skipped.
  bool matches = static_cast<size_t>(count) == k;
  for (size_t i = 0; matches && i < k; ++i) matches = Lower(received[i]) == Lower(expected[i]);
  if (!matches) {
    STRACE(0,
           u"YORVPortListener::HandleRequest: Request for factory of kind '%1' is received.  But supported kind is "
           u"'%2'\n",
           BytesForTrace(received, static_cast<size_t>(count)), kind);
    // Nothing has been sent at this point, so a client asking for another kind sees only the
    // connection close.
    return false;
  }

  const SAnsiString iorText = Narrow(ior);
  if (!SendLength(connection, iorText.length()) || !SendAll(connection, iorText.data(), iorText.length())) {
    STRACE(0, u"YORVPortListener::HandleRequest: Error in send: %1\n", detail::SocketErrorText());
    return false;
  }
  // An empty name still sends its length of 0, so the client can tell where the reply ends.
  const SAnsiString name = Narrow(factoryName);
  if (!SendLength(connection, name.length()) || !SendAll(connection, name.data(), name.length())) {
    STRACE(0, u"YORVPortListener::HandleRequest: Error in send: %1", detail::SocketErrorText());
    return false;
  }
  return true;
}

}  // namespace Zeplibhelper400
