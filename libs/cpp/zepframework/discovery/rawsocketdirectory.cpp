/*
 * Gets the IOR of a server kind from a CMS host through GetIOR and hands it back as a single row.
 * The CMS text is split into host and port, then a loop repeats the call with larger buffers or a
 * shorter host name while that may help. The row is added as the last step, so out stays empty
 * when the search fails. The URI, property list and like arguments have no effect here.
 */
#include <zepframework/rawsocketdirectory.h>

#include <new>
#include <vector>

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <dunlib/narrowstring.h>
#include <zeplibhelper/getior.h>

#include "directoryproperties.h"
#include "frameworkmessages.h"
#include "outofmemory.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using Dunlib400::SAnsiString;
using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "RawSocketDirectory";

[[noreturn]] void ThrowNoIOR(const char16_t* text, const SWCharString& cms) {
  throw ZEPFrameworkException(ZEPFrameworkException::NOT_FOUND, text, detail::kMsgNoReference, cms.c_str());
}

// Why the CMS gave no IOR, in a word for the trace.
const char16_t* FailureWord(int result) {
  // Codes not listed, such as GETIOR_BUFFER_TOO_SMALL, end at the general wording below.
  switch (result) {
    case GETIOR_CONNECTION_REFUSED:
    case GETIOR_CONNECT_TIMEDOUT:
      return u"unreachable";
    case GETIOR_HOST_NOT_FOUND:
      return u"an unknown host";
    case GETIOR_FAILED:
      return u"silent";
  }
  return u"not answering";
}

SAnsiString Narrow(const SWCharString& text) {
  SAnsiString narrow;
  narrow.copyFrom(text.view());
  return narrow;
}

// The host to try after a failure that may come from a fully qualified name:
// its part before the first ".", when it is a name (not an address) with a dot.
bool ShortenHostName(SWCharString& host) {
  // For example cms1.example becomes cms1. The result has no dot, so a second failure returns
  // false here and the retries end.
  const size_t dot = host.find(u'.');
  if (dot == SWCharString::npos || CSISocket::isValidIPAddrString(host)) return false;
  host = host.left(dot);
  return true;
}

}  // namespace

void RawSocketDirectory::find(const ServerSpec::Ptr& spec, const SWCharString& /*uri*/,
                              const SWCharString& /*propertyList*/, int /*like*/, Rows& out) {
  out.clear();
  const SWCharString cms = spec->getCMS();
  SWCharString host = cms;
  int32_t port = ServerSpec::DEFAULT_PORT;
  // Only a bad port is rejected; with any other outcome the search goes on with host and port as
  // they stand.
  if (CSISocket::splitNamePortDetailed(cms, host, port) == CSISocket::SPLIT_BAD_PORT)
    throw ZEPFrameworkException(ZEPFrameworkException::INVALID_CMS_PORT, u"Invalid cms port number",
                                detail::kMsgInvalidPort, cms.c_str());
  // A port of -1 stands for none given.
  if (port == -1) port = ServerSpec::DEFAULT_PORT;
  const SAnsiString kind = Narrow(spec->getKind());

  uint32_t iorLength = FIRST_BUFFER_LENGTH, nameLength = FIRST_BUFFER_LENGTH;
  std::vector<char> iorBuffer, nameBuffer;
  int result = 0;  // the last GetIOR's, 0 while none was made
  bool fetched = false;
  SAnsiString ior;
  for (;;) {
    try {
      iorBuffer.assign(iorLength, '\0');
      nameBuffer.assign(nameLength, '\0');
    } catch (const std::bad_alloc&) {
      // Leaves fetched false, so running out of memory for the buffers is reported below as no
      // IOR, with the result of the last call.
      break;
    }
    // GetIOR gets the addresses of these copies, so whatever it writes there leaves the lengths
    // used for the next try alone.
    uint32_t iorSize = iorLength, nameSize = nameLength;
    result = GetIOR(Narrow(host).c_str(), port, kind.c_str(), iorBuffer.data(), &iorSize, nameBuffer.data(), &nameSize);
    if (result == GETIOR_OK) {
      // The size counts one character beyond the text: with iorSize 101, the IOR has 100
      // characters.
      ior = SAnsiString(iorBuffer.data(), iorSize - 1);
      fetched = true;
      break;
    }
    bool again = false;
    if (result == GETIOR_BUFFER_TOO_SMALL) {
      // The result does not say which buffer was too small, so both grow.
      iorLength *= 2;
      nameLength *= 2;
      again = true;
    } else if (result == GETIOR_FAILED || result == GETIOR_HOST_NOT_FOUND) {
      again = ShortenHostName(host);
    }
    // A length that reaches the maximum is not tried: starting at 1000 with a maximum of 4000, the
    // calls use 1000 and 2000, then the loop ends.
    if (!again || iorLength >= MAX_BUFFER_LENGTH || nameLength >= MAX_BUFFER_LENGTH) break;
  }
  if (!fetched) {
    STRACE_SOURCE(kSource, 0, u"Failed to get IOR for server: %1, error code:%2", cms, result);
    STRACE_SOURCE(kSource, 0, u"find(): the CMS %1 is %2", cms, FailureWord(result));
    ThrowNoIOR(u"Failed to get IOR", cms);
  }
  // A fetched IOR can still be refused: one longer than the limit is reported as not found, like a
  // failed fetch.
  if (ior.length() > MAX_IOR_LENGTH) {
    STRACE_SOURCE(kSource, 0, u"The IOR string retrieved is too long, host: %1, server: %2, port: %3", host, cms, port);
    ThrowNoIOR(u"The IOR string retrieved is too long", cms);
  }
  SWCharString iorText;
  iorText.copyFrom(ior.view());
  detail::CallOrThrowOutOfMemory([&] {
    CPropWireObject::Ptr row(new CPropWireObject());
    row->AddProperty(detail::kPropServerIor, iorText, 0);
    out.push_back(row);
  });
}

}  // namespace Zeplibhelper400
