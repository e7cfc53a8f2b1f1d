#ifndef ZEPLIBHELPER_YORVSIMPLEFACTORYMGR_H
#define ZEPLIBHELPER_YORVSIMPLEFACTORYMGR_H

// YORVSimpleFactoryMgr: the live server factories of one kind, found in the
// name service (every binding of the kind in the context m_targetContextName)
// and at configured host ports (the discovery exchange, GetIOR), checked by a
// parallel TCP ping and then _non_existent with the ping time-out, kept in a
// case-blind index by name. A listener hears of each factory that comes up
// or goes down and may veto the change. A monitoring thread repeats the
// passes: every 5000 ms for at most 12 rounds while no factory is known,
// then every "PingServerInterval" seconds (Options; default 60, at most a
// day); RefreshServers and Stop end a wait at once.
//
//   YORVSimpleFactoryMgr mgr(orb, u"APSClassFactory", u"127.0.0.1:2809", u"zep", u"clients");
//   mgr.SetMachPorts(u"host1", {6400});
//   mgr.Start(MakeRefCounted<MyListener>());   // throws YORVSimpleFactoryException
//   ...
//   mgr.Stop();
//
// Names: a name-service item is indexed as "<context>.<id>" (the id alone
// with an empty context), a host-port factory under its discovery name.
// The context name is lower-cased; DEFAULT_ROOT_CONTEXT, the platform's
// root, makes every search slow and is warned about.
//
// Locks: the thread lock (the monitoring thread), then the manager lock
// (recursive: the handle, every pass, the index updates, the listener,
// which may call the manager back on the same thread), then the index's
// lock; the table lock only to copy the host table. Stop joins the thread
// without holding either lock.

#include <cstdint>
#include <mutex>

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <dunlib/terminatingthread.h>
#include <implservnames.h>
#include <nameservice/nsclient.h>
#include <zeplibhelper/yorvsimplefactoryexception.h>

namespace Zeplibhelper400 {

namespace detail {
class YORVSimpleFactoryMgrThread;
}

class YORVFactoryIndex {
 public:
  struct ServDesc {
    ImplServ_YORVFactory_var factory;
    Dunlib400::SWCharString name;
  };

  virtual ~YORVFactoryIndex() = default;
  bool Lookup(const Dunlib400::SWCharString& name, ServDesc& found) const;
  bool Lookup(const Dunlib400::SWCharString& name) const;
  void Insert(const Dunlib400::SWCharString& name, const ServDesc& desc);
  bool RemoveKey(const Dunlib400::SWCharString& name);
  void RemoveAll();
  void GetServers(Dunlib400::SIArray<Dunlib400::SWCharString>& names) const;
  size_t Count() const;

 private:
  mutable std::mutex m_monitor;
  Dunlib400::SIMap<Dunlib400::SWCharStringCI, ServDesc> m_map;
};

class YORVSimpleFactoryMgrListener : public Dunlib400::CRefCount {
 public:
  // False vetoes: an up factory is not inserted, a down one not removed.
  // Called under the manager lock.
  virtual bool serverChanged(const Dunlib400::SWCharString& name, ImplServ_YORVFactory_ptr factory, bool down) = 0;
};

class YORVSimpleFactoryMgr {
 public:
  static constexpr const char16_t* DEFAULT_ROOT_CONTEXT = u"com.velmarch.enterprise";

  struct HostPort {
    Dunlib400::SWCharString host;
    uint16_t port = 0;
  };
  using HostTable = Dunlib400::SIMap<Dunlib400::SWCharString, Dunlib400::SIArray<uint16_t>>;

  YORVSimpleFactoryMgr(CORBA::ORB_ptr orb, const Dunlib400::SWCharString& kind,
                       const Dunlib400::SWCharString& nameServerURI, const Dunlib400::SWCharString& targetContextName,
                       const Dunlib400::SWCharString& name);
  virtual ~YORVSimpleFactoryMgr();
  YORVSimpleFactoryMgr(const YORVSimpleFactoryMgr&) = delete;
  YORVSimpleFactoryMgr& operator=(const YORVSimpleFactoryMgr&) = delete;

  const Dunlib400::SWCharString& GetName() const noexcept { return m_Name; }
  // Keeps the listener (may be null) and runs Init: library, name service,
  // ping time-out, one discovery pass, the monitoring thread. Throws
  // YORVSimpleFactoryException (ERR_NamingService, ERR_Memory, ERR_Threads).
  virtual void Start(Dunlib400::CSmartRefCountPtr<YORVSimpleFactoryMgrListener> listener);
  virtual void Stop();

  // One discovery and one check pass, each checking with _non_existent at once.
  void SyncServers();
  bool SendPingToNewServers(bool direct);
  bool SendPingToAllServers(bool direct);
  void RefreshServers();
  // The wait after the initial rounds; taken when they end.
  void SetRefreshServerTimer(int64_t milliseconds);
  size_t GetNumKnownServers();
  bool AddServer(const Dunlib400::SWCharString& name, ImplServ_YORVFactory_ptr factory);
  void SetMachPorts(const Dunlib400::SWCharString& host, const Dunlib400::SIArray<uint16_t>& ports);
  void SetMachPorts(const HostTable& table);
  const YORVFactoryIndex& Index() const noexcept { return m_index; }

  static bool LocateNamingService(CORBA::ORB_ptr orb, const Dunlib400::SWCharString& uri, NS_Handle& handle,
                                  bool server);
  bool LocateNamingService();

  // The first factory bound as `factory` (a pattern: "%" any id) in
  // `context` that the name service still finds valid.
  static bool ResolveNS(NS_Handle handle, const ID_Kind_Struct& context, const ID_Kind_Struct& factory,
                        ImplServ_YORVFactory_var& found);
  // The factory answering discovery at the host port. CORBA system
  // exceptions pass to the caller. result: the last GetIOR result.
  static bool ResolveSocket(const HostPort& hostPort, const Dunlib400::SWCharString& kind, CORBA::ORB_ptr orb,
                            ImplServ_YORVFactory_var& found, Dunlib400::SWCharString& factoryName, int* result);
  static bool ResolveSocket(const HostPort& hostPort, const Dunlib400::SWCharString& kind, CORBA::ORB_ptr orb,
                            ImplServ_YORVFactory_var& found);

 protected:
  void StartServerMonitoringThread();

 private:
  using ServDesc = YORVFactoryIndex::ServDesc;
  struct PingLists;

  virtual void Init();
  bool discoveryPass(bool direct);
  bool checkPass(bool direct);
  void searchNameService(bool direct, PingLists& lists, bool& result);
  void askHostTable(bool direct, PingLists& lists);
  void pingNewServers(PingLists& lists);
  void consider(const ServDesc& desc, bool direct, PingLists& lists);
  bool IsUpServer(const ServDesc& desc) const;
  void InsertAndUpdateUpServer(const ServDesc& desc);
  bool RemoveAndUpdateDownServer(const ServDesc& desc);
  bool resolveSocketPrivate(const HostPort& hostPort, ServDesc& desc);

  const Dunlib400::SWCharString m_Name;
  const Dunlib400::SWCharString m_kind;
  CORBA::ORB_var m_orb;
  Dunlib400::JTCHandleT<detail::YORVSimpleFactoryMgrThread> m_hThread;
  int64_t m_refreshMs;
  std::recursive_mutex m_threadLock;
  NS_Handle m_hNameServer = nullptr;
  const Dunlib400::SWCharString m_nameServerURI;
  Dunlib400::SWCharString m_targetContextName;
  std::recursive_mutex m_lock;
  YORVFactoryIndex m_index;
  Dunlib400::CSmartRefCountPtr<YORVSimpleFactoryMgrListener> m_listener;
  HostTable m_hostTable;
  std::mutex m_tableLock;
  int16_t m_pingTimeout = 10;
};

}  // namespace Zeplibhelper400

#endif
