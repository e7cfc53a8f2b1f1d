// The factory manager's passes: discovery (name service and host table)
// and check, each with a parallel ping before _non_existent.

#include <zeplibhelper/yorvsimplefactorymgr.h>

#include <iterator>
#include <list>
#include <utility>

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <dunlib/squerystring.h>
#include <zeplibhelper/parseior.h>

#include "../assertreport.h"
#include "exceptionname.h"
#include "nslasterror.h"
#include "nslibraryonce.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;

// Candidates waiting for the parallel ping, in step.
struct YORVSimpleFactoryMgr::PingLists {
  // Queues desc with the addresses of its reference; false when it has none.
  bool add(CORBA::ORB_ptr orb, const ServDesc& desc);
  // Pings every target at once, each bounded by seconds.
  void ping(int16_t seconds);

  // Entry i here and entry i in descs are the same server. add appends to both or to neither, and
  // the passes rely on the shared index to match a ping result with its server.
  Dunlib400::SIArray<CSISocket::ServerToPing> targets;
  Dunlib400::SIArray<ServDesc> descs;
};

namespace {

// The items of one search, given back to the library in every case.
class FoundItems {
 public:
  // The library object is held by reference and must outlive this one, because the destructor
  // calls it.
  explicit FoundItems(const NSClientLibrary& ns) : ns_(ns) {}
  ~FoundItems() {
    if (items) ns_.Release(&items);
  }
  // A copy would release the same list a second time.
  FoundItems(const FoundItems&) = delete;
  FoundItems& operator=(const FoundItems&) = delete;
  // Public because the search writes the list and its count through their addresses. It stays null
  // if no list came back, and then nothing is released.
  Naming_Context_Info* items = nullptr;
  uint32_t count = 0;

 private:
  const NSClientLibrary& ns_;
};

}  // namespace

// Takes the addresses out of the stringified reference: the first becomes the ping target and the
// rest its further addresses. With three addresses the target has one main and two more. On false
// both lists are unchanged, and the caller asks the server directly instead.
bool YORVSimpleFactoryMgr::PingLists::add(CORBA::ORB_ptr orb, const ServDesc& desc) {
  CORBA::String_var ior = orb->object_to_string(desc.factory.in());
  std::list<CSISocket::Address> addresses;
  try {
    ParseIOR(ior.in(), addresses);
  } catch (const CORBA::SystemException&) {
    return false;
  }
  if (addresses.empty()) return false;
  CSISocket::ServerToPing target;
  target.host.copyFrom(addresses.front().host.c_str());
  target.port = addresses.front().port;
  for (auto address = std::next(addresses.begin()); address != addresses.end(); ++address) {
    CSISocket::Endpoint& more = target.moreAddresses.emplace_back();
    more.host.copyFrom(address->host.c_str());
    more.port = address->port;
  }
  // The two appends come last, after every early return, which keeps the lists in step.
  targets.push_back(std::move(target));
  descs.push_back(ServDesc{ImplServ_YORVFactory::_duplicate(desc.factory.in()), desc.name});
  return true;
}

void YORVSimpleFactoryMgr::PingLists::ping(int16_t seconds) {
  // Results come back in the targets themselves, as their up flags.
  CSISocket::ping(targets, seconds);
  if (targets.size() != descs.size()) ZEP_REPORT_ASSERTION("serversToPing.size() == serversDesc.size()");
}

// Decides how a candidate is tested. Normally it is queued for the shared ping; in direct mode, or
// when its reference yields no address, it is asked at once and indexed if it answers.
void YORVSimpleFactoryMgr::consider(const ServDesc& desc, bool direct, PingLists& lists) {
  if (!direct && lists.add(m_orb.in(), desc)) {
    STRACE(0, u"YORVSimpleFactoryMgr::SendPingToNewServers: Added %1 to list, %2 total.", desc.name,
           lists.targets.size());
    return;
  }
  if (IsUpServer(desc)) InsertAndUpdateUpServer(desc);
}

// Queues or tests the name service's servers that are not in the index yet. result is only ever
// lowered to false here, so the caller has to set it to true first.
void YORVSimpleFactoryMgr::searchNameService(bool direct, PingLists& lists, bool& result) {
  NSClientLibrary* ns = detail::ManagerNSLibrary().Loaded();
  // No connection makes the result false but does not end the pass: discoveryPass still goes on to
  // the host table.
  if (!m_hNameServer || !ns) {
    result = false;
    return;
  }
  ID_Kind_Struct context;
  ID_Kind_Struct pattern;
  nskey(context, m_targetContextName.c_str(), u"");
  // The bare % matches any id, while wildcard characters inside the kind are wrapped first so that
  // they do not widen the search.
  nskey(pattern, u"%", Dunlib400::SQueryString::WrapWildCardCharsFromString(m_kind).c_str());
  FoundItems found(*ns);
  try {
    if (!ns->FindNSItems(m_hNameServer, context, pattern, &found.items, &found.count)) {
      result = false;
      STRACE(0, u"YORVSimpleFactoryMgr: USING NAMESERVER: SendPingToNewServers: cannot find servers specified by "
                u"[%1:%2] (%3)\n",
             SWCharString(pattern.id), SWCharString(pattern.kind), detail::ReadLastError(*ns, m_hNameServer).text);
      return;
    }
    // An empty answer counts as failure, which is what leads Init to trace that no servers were
    // found. Finding only servers that are already known leaves the result true.
    if (found.count == 0) result = false;
    for (uint32_t i = 0; i < found.count; ++i) {
      const Naming_Context_Info& item = found.items[i];
      // Entries that are not objects, such as nested contexts, have no factory to test.
      if (item.bindingType != BINDING_OBJECT) continue;
      // A report only: the entry is still processed.
      if (!m_kind.equalsNoCase(item.key.kind)) ZEP_REPORT_ASSERTION("kind", "a binding of another kind was found");
      SWCharString fullName = m_targetContextName;
      // Context east.farm and id node7 give east.farm.node7. With an empty context or an empty id
      // the dot is left out, giving node7 or east.farm.
      if (!fullName.isEmpty() && item.key.id[0] != u'\0') fullName += u".";
      fullName += item.key.id;
      // Tested before _narrow, which may call the server. Known servers are the business of
      // checkPass.
      if (m_index.Lookup(fullName)) continue;
      ServDesc desc{ImplServ_YORVFactory::_nil(), fullName};
      try {
        // A failure here skips this entry alone, whereas an exception from the search itself ends
        // the loop through the outer handlers.
        desc.factory = ImplServ_YORVFactory::_narrow(item.object);
      } catch (const CORBA::SystemException& e) {
        STRACE(0, u"Warning: USING NAMESERVER: Factory::_narrow, CORBA_SystemException [%1]", detail::ExceptionName(e));
        continue;
      }
      if (CORBA::is_nil(desc.factory)) {
        STRACE(0, u"SIWarning: USING NAMESERVER: there is probably a mismatch in the idl");
        continue;
      }
      consider(desc, direct, lists);
    }
  } catch (const CORBA::SystemException& e) {
    STRACE(0, u"YORVSimpleFactoryMgr: USING NAMESERVER: SendPingToNewServers Warning: CORBA_SystemException: [%1]",
           detail::ExceptionName(e));
    result = false;
  } catch (...) {
    STRACE(0, u"YORVSimpleFactoryMgr: USING NAMESERVER: SendPingToNewServers Warning: UNKNOWN EXCEPTION!");
    result = false;
  }
}

// Looks for servers by host and port. Failures here do not touch the result of the pass, which
// speaks for the name service alone.
void YORVSimpleFactoryMgr::askHostTable(bool direct, PingLists& lists) {
  HostTable table;
  {
    std::lock_guard<std::mutex> held(m_tableLock);
    // Works on a copy so that the lock is not held during the network calls, and SetMachPorts can
    // change the table meanwhile.
    table = m_hostTable;
  }
  for (const auto& [host, ports] : table) {
    STRACE(0, u"YORVSimpleFactoryMgr: USING PORT#: SendPingToNewServers now check the available hostports [%1]",
           host);
    for (uint16_t port : ports) {
      STRACE(0, u"YORVSimpleFactoryMgr: USING PORT#: trying [%1:%2]", host, port);
      ServDesc desc;
      // The name comes from the server's reply, so the index can be consulted only after the port
      // has answered.
      if (resolveSocketPrivate(HostPort{host, port}, desc) && !m_index.Lookup(desc.name))
        consider(desc, direct, lists);
    }
  }
}

// Two tests in a row: the ping weeds out unreachable hosts for all candidates at once, and only
// those that answer are asked one by one whether the factory still exists.
void YORVSimpleFactoryMgr::pingNewServers(PingLists& lists) {
  STRACE(0, u"YORVSimpleFactoryMgr: USING PING: SendPingToNewServers: There are %1 servers to ping, each with "
            u"timeout %2 seconds",
         lists.targets.size(), m_pingTimeout);
  lists.ping(m_pingTimeout);
  // Bounded by both sizes, so a mismatch, which ping reports, does not index past the shorter
  // list.
  for (size_t i = 0; i < lists.targets.size() && i < lists.descs.size(); ++i) {
    const CSISocket::ServerToPing& target = lists.targets[i];
    const ServDesc& desc = lists.descs[i];
    if (!target.up) {
      STRACE(0, u"YORVSimpleFactoryMgr: USING PING: SendPingToNewServers: Ping determined that server at host "
                u"[%1,] port [%2] is down",
             target.host, target.port);
      continue;
    }
    STRACE(0, u"YORVSimpleFactoryMgr: USING PING: SendPingToNewServers: Ping determined that server [%1:%2] is up",
           target.host, target.port);
    if (IsUpServer(desc)) {
      STRACE(0, u"YORVSimpleFactoryMgr: USING PING: SendPingToNewServers: non_existent determined that server [%1] "
                u"is up",
             desc.name);
      // Checks the index again, because the name service and the host table can both have queued
      // the same server in this pass.
      InsertAndUpdateUpServer(desc);
    } else {
      STRACE(0, u"YORVSimpleFactoryMgr: USING PING: SendPingToNewServers: non_existent determined that server [%1] "
                u"is down",
             desc.name);
    }
  }
}

// Callers hold m_lock, as Init and SendPingToNewServers do. Both sources fill the lists before the
// ping, so their candidates share one round of waiting instead of one each.
bool YORVSimpleFactoryMgr::discoveryPass(bool direct) {
  STRACE(0, u"YORVSimpleFactoryMgr: SendPingToNewServers [IN]: now check the naming service");
  bool result = true;
  PingLists lists;
  searchNameService(direct, lists, result);
  askHostTable(direct, lists);
  if (!direct && !lists.targets.empty()) pingNewServers(lists);
  STRACE(0, u"YORVSimpleFactoryMgr: SendPingToNewServers [OUT]");
  return result;
}

// The counterpart of discoveryPass: tests the servers in the index and removes those that are
// down. It returns false if any removal was refused or failed; an empty index gives true. The
// caller holds m_lock.
bool YORVSimpleFactoryMgr::checkPass(bool direct) {
  bool result = true;
  PingLists lists;
  Dunlib400::SIArray<SWCharString> names;
  // Walks a copy of the names, because removing a server changes the index during the loop.
  m_index.GetServers(names);
  for (const SWCharString& name : names) {
    ServDesc desc;
    if (!m_index.Lookup(name, desc)) continue;
    desc.name = name;
    if (!direct && lists.add(m_orb.in(), desc)) {
      STRACE(0, u"YORVSimpleFactoryMgr::SendPingToAllServers:  Added %1 to list, %2 total.", name,
             lists.targets.size());
    } else if (!IsUpServer(desc)) {
      // The removal stands before result in the expression so that it runs for every server that
      // is down. The other way round, && would skip all removals after the first failure.
      result = RemoveAndUpdateDownServer(desc) && result;
    }
  }
  // Nothing is queued in direct mode or when no reference had an address; those servers were
  // already dealt with in the loop.
  if (lists.targets.empty()) return result;
  lists.ping(m_pingTimeout);
  for (size_t i = 0; i < lists.targets.size() && i < lists.descs.size(); ++i) {
    const CSISocket::ServerToPing& target = lists.targets[i];
    const ServDesc& desc = lists.descs[i];
    // Staying in the index takes both a ping answer and a live factory. Because && stops early, a
    // host that did not answer the ping is not asked again.
    if (target.up && IsUpServer(desc)) {
      STRACE(0, u"YORVSimpleFactoryMgr::SendPingToAllServers: Ping, non_existent determined that server %1:%2 (%3) "
                u"is up",
             target.host, target.port, desc.name);
      continue;
    }
    if (target.up)
      STRACE(0, u"YORVSimpleFactoryMgr::SendPingToAllServers: non_existent determines %1:%2 (%3) is down",
             target.host, target.port, desc.name);
    else
      STRACE(0, u"YORVSimpleFactoryMgr::SendPingToAllServers: Ping determined that server %1:%2 (%3) is down",
             target.host, target.port, desc.name);
    result = RemoveAndUpdateDownServer(desc) && result;
  }
  return result;
}

// Public entry to discoveryPass: it takes the lock that the pass expects and traces a failure.
bool YORVSimpleFactoryMgr::SendPingToNewServers(bool direct) {
  std::lock_guard<std::recursive_mutex> held(m_lock);
  const bool result = discoveryPass(direct);
  if (!result) STRACE(0, u"Warning: could not add factories\n");
  return result;
}

// Holds m_lock for the whole check, so GetNumKnownServers and AddServer wait until it is over.
bool YORVSimpleFactoryMgr::SendPingToAllServers(bool direct) {
  std::lock_guard<std::recursive_mutex> held(m_lock);
  const bool result = checkPass(direct);
  if (!result) STRACE(0, u"Warning: could not remove factories\n");
  return result;
}

// A full refresh in three steps: get a name service handle if there is none, add new servers, then
// drop dead ones. Each step takes m_lock for itself, so other callers can get in between. Failures
// are only traced, and the next step runs regardless.
void YORVSimpleFactoryMgr::SyncServers() {
  STRACE(0, u"YORVSimpleFactoryMgr::SyncServers Name(%1) LocateNamingService\n", m_Name);
  LocateNamingService();
  STRACE(0, u"YORVSimpleFactoryMgr::SyncServers Name(%1) SendPingToNewServers\n", m_Name);
  // true selects direct mode: no parallel ping, and each candidate is asked in turn, so servers
  // that do not answer add up their timeouts.
  SendPingToNewServers(true);
  STRACE(0, u"YORVSimpleFactoryMgr::SyncServers Name(%1) SendPingToAllServers\n", m_Name);
  SendPingToAllServers(true);
}

}  // namespace Zeplibhelper400
