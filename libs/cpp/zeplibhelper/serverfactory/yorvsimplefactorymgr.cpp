// The factory manager: life cycle, the name service, the index updates.

#include <zeplibhelper/yorvsimplefactorymgr.h>

#include <dunlib/logger.h>
#include <dunlib/registry.h>
#include <dunlib/registryexception.h>
#include <zeplibhelper/remotetimeout.h>

#include "../assertreport.h"
#include "nslasterror.h"
#include "nslibraryonce.h"
#include "passschedule.h"
#include "yorvsimplefactorymgrthread.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

// A registry exception gives the default, so a missing or unreadable option does not stop Init.
int16_t PingTimeoutOption() {
  try {
    return detail::PingTimeoutFromSetting(Dunlib400::OptionsRegistry().ReadValue(u"PingServerTimeout"));
  } catch (const Dunlib400::SRegistryException&) {
    return detail::DEFAULT_PING_TIMEOUT_S;
  }
}

}  // namespace

// Only stores the settings. The library, the name service and the thread wait for Start, so
// constructing a manager does no network work. A refresh time of 0 means none was set, and the
// thread then keeps its own interval.
YORVSimpleFactoryMgr::YORVSimpleFactoryMgr(CORBA::ORB_ptr orb, const SWCharString& kind,
                                           const SWCharString& nameServerURI, const SWCharString& targetContextName,
                                           const SWCharString& name)
    : m_Name(name),
      m_kind(kind),
      m_orb(CORBA::ORB::_duplicate(orb)),
      m_refreshMs(0),
      m_nameServerURI(nameServerURI),
      m_targetContextName(targetContextName) {
  // A broad root context is only warned about; the manager goes on with it.
  if (m_targetContextName.equalsNoCase(DEFAULT_ROOT_CONTEXT))
    STRACE(0, u"WARNING!!! Using the TARNWELL_ZEP_SERVER_PREFIX as the root context will cause slow response time "
              u"for server searching.  Try to narrow down the search as done in FRS/EventServer/etc...");
  // The context becomes the front part of the index keys in searchNameService, so keys built there
  // always start in lower case whatever the caller passed.
  m_targetContextName = m_targetContextName.toLower();
  STRACE(0, u"YORVSimpleFactoryMgr::YORVSimpleFactoryMgr(): m_kind[%1], m_nameServerURI[%2], "
            u"m_targetContextName[%3], m_Name[%4]",
         m_kind, m_nameServerURI, m_targetContextName, m_Name);
}

YORVSimpleFactoryMgr::~YORVSimpleFactoryMgr() {
  STRACE(0, u"Entering YORVSimpleFactoryMgr::~YORVSimpleFactoryMgr(): m_kind[%1], m_nameServerURI[%2], "
            u"m_targetContextName[%3], m_Name[%4]",
         m_kind, m_nameServerURI, m_targetContextName, m_Name);
  // Joins the monitoring thread, which was given a reference to this manager, before the members
  // are destroyed.
  Stop();
  STRACE(0, u"Exiting YORVSimpleFactoryMgr::~YORVSimpleFactoryMgr(): m_kind[%1], m_nameServerURI[%2], "
            u"m_targetContextName[%3], m_Name[%4]",
         m_kind, m_nameServerURI, m_targetContextName, m_Name);
}

// The listener is stored before Init because Init already runs a discovery pass, and servers found
// there have to be announced to it.
void YORVSimpleFactoryMgr::Start(Dunlib400::CSmartRefCountPtr<YORVSimpleFactoryMgrListener> listener) {
  {
    std::lock_guard<std::recursive_mutex> held(m_lock);
    m_listener = std::move(listener);
  }
  Init();
}

// Runs the first discovery in the caller's thread, so the index is already filled with what could
// be found when this returns. Only a failed library load or a failed thread start is thrown from
// here as a factory exception; finding no servers is just traced.
void YORVSimpleFactoryMgr::Init() {
  try {
    detail::ManagerNSLibrary().Load();
  } catch (const Dunlib400::CSharedLibraryException& e) {
    std::string file;
    detail::NSLibraryOnce::FileName().copyTo(file);
    ZEP_REPORT_ASSERTION("FALSE", "YORVSimpleFactoryMgr::Init: cannot load " + file + ": " + e.what());
    throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_NamingService, m_nameServerURI,
                                     SWCharString());
  }
  {
    std::lock_guard<std::recursive_mutex> held(m_lock);
    // The result is ignored on purpose of the flow: without a name service the pass still asks the
    // host table, and SyncServers tries to locate the service again.
    if (!m_hNameServer) LocateNamingService();
    m_pingTimeout = PingTimeoutOption();
    STRACE(0, u"YORVSimpleFactoryMgr::Init: non_existent timeout is %1", m_pingTimeout);
    if (!discoveryPass(false)) STRACE(0, u"SIWarning: could not find any servers.\n");
  }
  // Called after m_lock is released, so m_threadLock is not taken while this function holds
  // m_lock.
  StartServerMonitoringThread();
}

// Allows one thread at a time. A second call is reported and leaves the running thread alone;
// after Stop a new one can be started.
void YORVSimpleFactoryMgr::StartServerMonitoringThread() {
  std::lock_guard<std::recursive_mutex> held(m_threadLock);
  if (m_hThread) {
    ZEP_REPORT_ASSERTION("!m_hThread");
    return;
  }
  try {
    m_hThread = Dunlib400::JTCHandleT<detail::YORVSimpleFactoryMgrThread>(new detail::YORVSimpleFactoryMgrThread(*this));
  } catch (const std::bad_alloc&) {
    throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_Memory, SWCharString(), SWCharString());
  }
  // Applies an interval that was set before the thread existed.
  if (m_refreshMs > 0) m_hThread->set_sleeping_interval(m_refreshMs);
  try {
    m_hThread->start();
  } catch (const std::system_error& e) {
    // Cleared so that a later Stop does not join a thread that never ran, and a later start is not
    // taken for a second one.
    m_hThread = nullptr;
    SWCharString message;
    message.copyFrom(e.what());
    throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_Threads, SWCharString(), message);
  }
}

// The thread goes first and the name service handle second. Calling it again, as the destructor
// does after an explicit Stop, finds neither and has nothing left to do.
void YORVSimpleFactoryMgr::Stop() {
  Dunlib400::JTCHandleT<detail::YORVSimpleFactoryMgrThread> thread;
  {
    // The join runs outside the lock: a listener called on the thread may call RefreshServers.
    std::lock_guard<std::recursive_mutex> held(m_threadLock);
    thread = std::move(m_hThread);
  }
  if (thread) {
    STRACE(0, u"waiting for YORVSimpleFactoryMgr <%1> to terminate", m_Name);
    thread->stop();
    thread->join();
    STRACE(0, u"YORVSimpleFactoryMgr <%1> terminated", m_Name);
  }
  // Taken only after the join, when that thread can no longer be in the middle of a pass that uses
  // the handle or the listener.
  std::lock_guard<std::recursive_mutex> held(m_lock);
  if (m_hNameServer) detail::ManagerNSLibrary().Loaded()->TermNameService(&m_hNameServer);
  m_hNameServer = nullptr;
  m_listener = nullptr;
}

// Wakes the thread rather than running a pass here, so the caller does not wait for the network.
// Without a thread it does nothing.
void YORVSimpleFactoryMgr::RefreshServers() {
  std::lock_guard<std::recursive_mutex> held(m_threadLock);
  if (m_hThread) m_hThread->doWorkNow();
}

// The bounded value is kept as well as applied, so it also holds for a thread started later.
void YORVSimpleFactoryMgr::SetRefreshServerTimer(int64_t milliseconds) {
  std::lock_guard<std::recursive_mutex> held(m_threadLock);
  m_refreshMs = detail::BoundedInterval(milliseconds);
  if (m_hThread) m_hThread->set_sleeping_interval(m_refreshMs);
}

size_t YORVSimpleFactoryMgr::GetNumKnownServers() {
  std::lock_guard<std::recursive_mutex> held(m_lock);
  return m_index.Count();
}

// Replaces the ports of one host and leaves the others. The table has its own lock, which a pass
// holds just long enough to copy it, so this does not wait for a running pass; the change counts
// from the next copy.
void YORVSimpleFactoryMgr::SetMachPorts(const SWCharString& host, const Dunlib400::SIArray<uint16_t>& ports) {
  std::lock_guard<std::mutex> held(m_tableLock);
  m_hostTable[host] = ports;
}

// Replaces the whole table, so hosts missing from the new one are no longer asked. Servers already
// in the index stay there until a check finds them down.
void YORVSimpleFactoryMgr::SetMachPorts(const HostTable& table) {
  std::lock_guard<std::mutex> held(m_tableLock);
  m_hostTable = table;
}

// Returns true at once for an existing handle, without testing whether it still works. Otherwise
// it succeeds only with both a true return and a handle, and it throws nothing: every failure
// comes back as false.
bool YORVSimpleFactoryMgr::LocateNamingService(CORBA::ORB_ptr orb, const SWCharString& uri, NS_Handle& handle,
                                               bool server) {
  if (handle) return true;
  try {
    NSClientLibrary& ns = detail::ManagerNSLibrary().Load();
    STRACE(0, u"---> Initializing name service ...\n");
    const bool ok = ns.InitNameService(CORBA::ORB::_duplicate(orb), &handle, uri.c_str(), server) != 0;
    if (ok && handle) return true;
    if (handle) {
      // The error text is read before the handle is closed, since it is read through the handle.
      // Unlike registration at start-up, a half-open handle is not kept, so the next call starts
      // afresh.
      STRACE(0, u"YORVSimpleFactoryMgr::LocateNamingService: Fail to connect to the name server(%1)\n",
             detail::ReadLastError(ns, handle).text);
      ns.TermNameService(&handle);
      handle = nullptr;
      return false;
    }
    ZEP_REPORT_ASSERTION("FALSE");
    STRACE(0, u"YORVSimpleFactoryMgr::LocateNamingService: Fail to create the nameserver client manager.\n");
  } catch (...) {
    STRACE(0, u"SIWarning: problem initializing name service\n");
  }
  return false;
}

bool YORVSimpleFactoryMgr::LocateNamingService() {
  std::lock_guard<std::recursive_mutex> held(m_lock);
  // An empty URI means working without a name service, from the host table alone.
  if (m_nameServerURI.isEmpty()) return false;
  const bool located = LocateNamingService(m_orb.in(), m_nameServerURI, m_hNameServer, false);
  if (!located) STRACE(0, u"Warning: could not locate name service\n");
  return located;
}

// Asks the server itself through the ORB, with a time limit on the reference. Any exception, a
// timeout included, counts as down, so callers see just up or down.
bool YORVSimpleFactoryMgr::IsUpServer(const ServDesc& desc) const {
  if (CORBA::is_nil(desc.factory)) return false;
  try {
    // The setting is in seconds and the call takes milliseconds: 5 becomes 5000.
    CORBA::Object_var bounded =
        SetTimeoutOnRemoteObject(desc.factory.in(), m_orb.in(), static_cast<uint32_t>(m_pingTimeout) * 1000);
    return !bounded->_non_existent();
  } catch (const CORBA::SystemException&) {
    return false;
  } catch (...) {
    STRACE(0, u"Warning: unexcpeted exception in YORVSimpleFactoryMgr::IsUpServer\n");
    return false;
  }
}

// The listener is asked before the insert and can refuse. A refused server stays out of the index,
// so the next discovery pass treats it as new and asks again.
void YORVSimpleFactoryMgr::InsertAndUpdateUpServer(const ServDesc& desc) {
  if (m_index.Lookup(desc.name)) return;
  if (m_listener && !m_listener->serverChanged(desc.name, desc.factory.in(), false)) return;
  m_index.Insert(desc.name, desc);
}

// Returns false when the listener refuses, and the server then stays in the index to be checked
// again next time. A server that is already gone counts as removed, without a second notice.
bool YORVSimpleFactoryMgr::RemoveAndUpdateDownServer(const ServDesc& desc) {
  if (!m_index.Lookup(desc.name)) return true;
  if (m_listener && !m_listener->serverChanged(desc.name, desc.factory.in(), true)) return false;
  return m_index.RemoveKey(desc.name);
}

// Adds a server handed over by the caller, after the same liveness test as in a pass. It returns
// false for a nil reference, a known name or a server that is down, but true when the listener
// refuses, although nothing is inserted then.
bool YORVSimpleFactoryMgr::AddServer(const SWCharString& name, ImplServ_YORVFactory_ptr factory) {
  std::lock_guard<std::recursive_mutex> held(m_lock);
  ServDesc desc{ImplServ_YORVFactory::_duplicate(factory), name};
  if (CORBA::is_nil(factory) || m_index.Lookup(name) || !IsUpServer(desc)) return false;
  if (m_listener && !m_listener->serverChanged(name, factory, false)) return true;
  m_index.Insert(name, desc);
  return true;
}

}  // namespace Zeplibhelper400
