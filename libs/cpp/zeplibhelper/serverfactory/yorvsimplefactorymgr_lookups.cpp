// One factory by its name-service key or by a host port.

#include <zeplibhelper/yorvsimplefactorymgr.h>

#include <vector>

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <omniORB4/Naming.hh>
#include <zeplibhelper/getior.h>

#include "exceptionname.h"
#include "nslasterror.h"
#include "nslibraryonce.h"
#include "../narrowtext.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr uint32_t FIRST_BUFFER = 1024;
// An exclusive bound on the doubled size: from 1024 the buffers grow to 65536, and the next step,
// 131072, equals the limit and is not taken.
constexpr uint32_t BUFFER_LIMIT = 0x20000;

// Starts out as failed. The two texts are filled only together with GETIOR_OK.
struct DiscoveryReply {
  int result = GETIOR_FAILED;
  std::string ior;
  std::string name;
};

// GetIOR with buffers that double while too small (below BUFFER_LIMIT),
// and once more with the short host name when a dotted name fails.
DiscoveryReply AskHost(std::string host, uint16_t port, const std::string& kind) {
  DiscoveryReply reply;
  uint32_t size = FIRST_BUFFER;
  while (true) {
    // New buffers and lengths in every round: GetIOR receives the lengths by address, so values
    // from the last round cannot be relied on.
    std::vector<char> ior(size, '\0');
    std::vector<char> name(size, '\0');
    uint32_t iorLength = size;
    uint32_t nameLength = size;
    reply.result = GetIOR(host.c_str(), port, kind.c_str(), ior.data(), &iorLength, name.data(), &nameLength);
    if (reply.result == GETIOR_OK) {
      reply.ior.assign(ior.data());
      reply.name.assign(name.data());
      return reply;
    }
    // At the limit this test fails, and the too-small result goes back to the caller.
    if (reply.result == GETIOR_BUFFER_TOO_SMALL && size * 2 < BUFFER_LIMIT) {
      size *= 2;
      continue;
    }
    const size_t dot = host.find('.');
    SWCharString wideHost;
    wideHost.copyFrom(host);
    // Cuts alpha.north.lan to alpha. The short name has no dot, so this happens once at most. An
    // IP address is left out because cutting at its first dot would leave just its first number.
    // The retry keeps the buffer size already reached.
    if ((reply.result == GETIOR_FAILED || reply.result == GETIOR_HOST_NOT_FOUND) && dot != std::string::npos &&
        !Dunlib400::CSISocket::isValidIPAddrString(wideHost)) {
      host.resize(dot);
      continue;
    }
    return reply;
  }
}

}  // namespace

// Looks up one factory in the name service and uses only the first match. found is usable only
// when this returns true; nothing found, an invalid reference and the exceptions caught below all
// give false.
bool YORVSimpleFactoryMgr::ResolveNS(NS_Handle handle, const ID_Kind_Struct& context, const ID_Kind_Struct& factory,
                                     ImplServ_YORVFactory_var& found) {
  if (!handle) return false;
  NSClientLibrary* ns = nullptr;
  try {
    ns = &detail::ManagerNSLibrary().Load();
  } catch (const Dunlib400::CSharedLibraryException&) {
    return false;
  }
  Naming_Context_Info* items = nullptr;
  uint32_t count = 0;
  bool resolved = false;
  try {
    if (!ns->FindNSItems(handle, context, factory, &items, &count)) {
      STRACE(0, u"YORVSimpleFactoryMgr::ResolveNSHelper: cannot find servers specified by %1:%2(%3)\n",
             SWCharString(factory.id), SWCharString(factory.kind), detail::ReadLastError(*ns, handle).text);
    } else if (count > 0 && ns->CheckValidity(handle, CORBA::Object::_duplicate(items[0].object))) {
      try {
        // _narrow may have to ask the server for its type, so it can fail like a remote call. It
        // gives nil when the object is of another type, which is traced as an interface mismatch.
        found = ImplServ_YORVFactory::_narrow(items[0].object);
        resolved = !CORBA::is_nil(found);
        if (!resolved) STRACE(0, u"SIWarning: there is probably a mismatch in the idl\n");
      } catch (const CORBA::SystemException& e) {
        STRACE(0, u"Warning: Factory::_narrow, CORBA_SystemException \n%1", detail::ExceptionName(e));
      }
    }
  } catch (const CosNaming::NamingContext::NotFound&) {
  } catch (const CosNaming::NamingContext::CannotProceed&) {
    STRACE(0, u"SIWarning: initial service name service: cannot proceed\n");
  } catch (const CosNaming::NamingContext::InvalidName&) {
    STRACE(0, u"SIWarning: initial service name service: invalid name\n");
  } catch (const CORBA::SystemException& e) {
    STRACE(0, u"SIWarning: CORBA_SystemException \n%1[%2:%3]\n", detail::ExceptionName(e), SWCharString(factory.id),
           SWCharString(factory.kind));
  } catch (const ImplServ_YORVFactory::connection_failure& e) {
    STRACE(0, u"SIWarning: problem retrieving service from YORVFactory %1 %2\n", static_cast<int32_t>(e.errNum),
           Dunlib400::SZEPString::FromWire(e.reason.in()));
  }
  // Placed after the handlers so that a list obtained before one of the caught exceptions is
  // released too. found holds its own reference and outlives the list.
  if (items) ns->Release(&items);
  return resolved;
}

// Asks a host and port directly, without the name service. CORBA system exceptions are passed on
// to the caller, while any other exception is traced and gives false.
bool YORVSimpleFactoryMgr::ResolveSocket(const HostPort& hostPort, const SWCharString& kind, CORBA::ORB_ptr orb,
                                         ImplServ_YORVFactory_var& found, SWCharString& factoryName, int* result) {
  const std::string host = detail::NarrowText(hostPort.host);
  bool resolved = false;
  try {
    const DiscoveryReply reply = AskHost(host, hostPort.port, detail::NarrowText(kind));
    // Stored before the reference is examined, so the caller can see GETIOR_OK together with a
    // false return when the port answered but its reference could not be used.
    if (result) *result = reply.result;
    // The prefix test keeps other text away from string_to_object.
    if (reply.result == GETIOR_OK && reply.ior.compare(0, 3, "IOR") == 0) {
      CORBA::Object_var object = orb->string_to_object(reply.ior.c_str());
      found = ImplServ_YORVFactory::_narrow(object.in());
      factoryName.copyFrom(reply.name);
      resolved = !CORBA::is_nil(found);
    }
  } catch (const CORBA::SystemException& e) {
    STRACE(0, u"SIWarning: CORBA_SystemException %1[%2:%3]", detail::ExceptionName(e), hostPort.host, kind);
    throw;
  } catch (...) {
    STRACE(0, u"SIWarning: YORVSimpleFactoryMgr::ResolveSocket UNKNOWN EXCEPTION [%1:%2]", hostPort.host, kind);
  }
  if (!resolved) STRACE(0, u"SIWarning: ResolveSocket failed!\n");
  return resolved;
}

// For callers that need neither the factory's name nor the discovery result code.
bool YORVSimpleFactoryMgr::ResolveSocket(const HostPort& hostPort, const SWCharString& kind, CORBA::ORB_ptr orb,
                                         ImplServ_YORVFactory_var& found) {
  SWCharString name;
  return ResolveSocket(hostPort, kind, orb, found, name, nullptr);
}

// Uses the manager's own kind and ORB, and turns the system exceptions that ResolveSocket passes
// on into false, so one bad entry does not end the loop in askHostTable.
bool YORVSimpleFactoryMgr::resolveSocketPrivate(const HostPort& hostPort, ServDesc& desc) {
  try {
    return ResolveSocket(hostPort, m_kind, m_orb.in(), desc.factory, desc.name, nullptr);
  } catch (const CORBA::SystemException& e) {
    STRACE(0, u"SIWarning: CORBA_SystemException %1", detail::ExceptionName(e));
    return false;
  }
}

}  // namespace Zeplibhelper400
