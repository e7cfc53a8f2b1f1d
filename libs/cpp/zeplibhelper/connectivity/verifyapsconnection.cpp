/*
 * Decides whether a given name denotes the current connection. A cluster name must equal the
 * connected name, while a server name is matched against the names of the given servers. A
 * server's IOR is parsed only if the name comparison reports a possible match without settling it.
 */
#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <dunlib/resmanager.h>

#include "zeplibhelper/apsclustercachemanager.h"
#include "zeplibhelper/parseior.h"
#include "zeplibhelper/textconversion.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using Dunlib400::SAnsiString;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

constexpr int32_t kDefaultPort = 6400;
constexpr uint32_t kMessageInvalidReference = 42159;

// Whether one of the addresses of the server's IOR is on `host`.
bool IORNamesHost(const SAnsiString& ior, const SWCharString& host) {
  std::list<CSISocket::Address> addresses;
  try {
    ParseIOR(ior.c_str(), addresses);
  } catch (const CORBA::INV_OBJREF&) {
    // A text without the "IOR:" prefix counts as no match, so the caller's loop goes on to the
    // next server. CORBA::MARSHAL, which ParseIOR throws for malformed content, is not caught
    // here.
    STRACE(0, Dunlib400::SResManager::LoadStringW(kMessageInvalidReference, 0).view());
    return false;
  }
  for (const CSISocket::Address& address : addresses) {
    if (CSISocket::matchhosts(host, ToWideString(SAnsiString(address.host).c_str()), kDefaultPort)) return true;
  }
  return false;
}

}  // namespace

bool VerifyAPSConnection(const SWCharStringCI& name, const SWCharStringCI& connectedName,
                         const Dunlib400::SIMap<SWCharStringCI, SAnsiString>& servers) {
  if (CAPSClusterCacheManager::IsClusterName(name)) return name == connectedName;

  SWCharString host;
  int32_t port = -1;
  if (!CSISocket::splitNamePort(name, host, port)) Dunlib400::SAssert(__FILE__, __LINE__, "rc");

  for (const auto& [serverName, ior] : servers) {
    bool possibleMatch = false;
    if (CSISocket::matchhosts(name, serverName, kDefaultPort, &possibleMatch)) return true;
    if (!possibleMatch || ior.isEmpty()) continue;
    if (IORNamesHost(ior, host)) return true;
  }
  return false;
}

}  // namespace Zeplibhelper400
