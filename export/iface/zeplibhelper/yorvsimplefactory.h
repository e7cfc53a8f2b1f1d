#ifndef ZEPLIBHELPER_YORVSIMPLEFACTORY_H
#define ZEPLIBHELPER_YORVSIMPLEFACTORY_H

// YORVSimpleFactory: the server factory of a server process, the BOA servant
// of YORVFactory. startServer registers it in the name service under
// {name, kind} inside the naming context {context, ""} (or leaves a rebind
// thread retrying every 5000 ms while the name service cannot be reached)
// and opens its discovery listeners (YORVPortListener) on its port.
// killServer(0xFFFF) hands the server's stop (SIServerController) to a thread
// of its own and returns; any other code stops the listeners and the rebind
// thread, unregisters and disposes the servant.
//
//   auto* factory = new MyFactory(orb, u"zep.MyServer", u"MyKind", u"127.0.0.1:2809", u"zep",
//                                 u"127.0.0.1", u"", u"6400", u"", u"", true);
//   factory->_obj_is_ready(boa);
//   factory->startServer();        // throws YORVSimpleFactoryException
//   ...                            // later, on the main thread, not in an upcall:
//   factory->killServer(0);        // unbinds, then _dispose deletes it
//
// Constructor texts: s1 factory name (name-service id and the name of the
// discovery reply), s2 kind, s3 name-server URI (SocksHelpers::MakeURI of a
// SOCKS route and "host:port"; empty: the ORB's NameService), s4 naming
// context id, s5 IPv4 interface, s6 IPv6 interface (s5 when empty and s5 is
// no numeric IPv4 address), s7 port specification ("", "6400",
// "<service>:<n>" or "<n>:<service>"), s8 and s9 kept only.
//
// The name-service client library (cosnaming/nsclientlibrary.h) is loaded
// once per process by the first startServer. killServer calls of the process
// run one at a time. The unimplemented IDL operations raise
// connection_failure (errNum 1024, sev_error, reason CWC_YORVSF_*); a
// subclass replaces them. Any peer may call killServer: a server that must
// refuse strangers serves over SSL only.

#include <atomic>
#include <cstdint>
#include <mutex>

#include <dunlib/datetime.h>
#include <dunlib/swcharstring.h>
#include <dunlib/terminatingthread.h>
#include <implservnames.h>
#include <nameservice/nsclient.h>
#include <zeplibhelper/yorvportlistener.h>
#include <zeplibhelper/yorvsimplefactoryexception.h>

namespace Zeplibhelper400 {

// The reasons of the connection_failure exceptions, named after the operations.
extern const char16_t* const CWC_YORVSF_newService;
extern const char16_t* const CWC_YORVSF_newBrowser;
extern const char16_t* const CWC_YORVSF_getServices;
extern const char16_t* const CWC_YORVSF_versionInfo;
extern const char16_t* const CWC_YORVSF_getVersion;
extern const char16_t* const CWC_YORVSF_getZEPSchema;
extern const char16_t* const CWC_YORVSF_getServiceSchema;
extern const char16_t* const CWC_YORVSF_isServerShutdown;
extern const char16_t* const CWC_YORVSF_isShareable;
extern const char16_t* const CWC_YORVSF_isTerminateOnIdle;
extern const char16_t* const CWC_YORVSF_maxConnects;
extern const char16_t* const CWC_YORVSF_currentConnects;

class YORVSimpleFactory : public ImplServ_YORVFactory_skel {
 public:
  enum BindFactoryResults { AlreadyBound = 0, CannotCommunicate = 1, InvalidName = 2, Bound = 3 };

  static constexpr CORBA::UShort KILL_BY_SERVER = 0xFFFF;
  static constexpr CORBA::Long NOT_IMPLEMENTED = 1024;
  // Event-log records of the registration.
  static constexpr int32_t EVENT_CATEGORY = 14;
  static constexpr uint32_t EVENT_MESSAGE = 34200;

  YORVSimpleFactory(CORBA::ORB_ptr orb, const Dunlib400::SWCharString& s1, const Dunlib400::SWCharString& s2,
                    const Dunlib400::SWCharString& s3, const Dunlib400::SWCharString& s4,
                    const Dunlib400::SWCharString& s5, const Dunlib400::SWCharString& s6,
                    const Dunlib400::SWCharString& s7, const Dunlib400::SWCharString& s8,
                    const Dunlib400::SWCharString& s9, bool registerFactory);
  ~YORVSimpleFactory() override;
  YORVSimpleFactory(const YORVSimpleFactory&) = delete;
  YORVSimpleFactory& operator=(const YORVSimpleFactory&) = delete;

  virtual void disableServer(bool disabled);
  virtual void setServerToken(const Dunlib400::SWCharString& token);

  // Loads the name-service library (once per process), registers, opens the
  // listeners. Throws YORVSimpleFactoryException: ERR_NamingService (library
  // missing, unexpected bind result), ERR_Parameters (no name and no port),
  // ERR_FailBound (already bound or invalid name; isServerReady is false
  // afterwards), ERR_Socket (port in use, no listener).
  void startServer();
  virtual void initialize() {}

  bool isDisabled() const;
  Dunlib400::SWCharString getServerToken() const;
  // The name service's CMS and cluster names; false (with an assertion
  // report) when the library or the handle cannot tell.
  bool getCMSName(Dunlib400::SWCharString& name) const;
  bool getClusterName(Dunlib400::SWCharString& name) const;
  uint16_t portNumber() const noexcept { return m_port; }
  Dunlib400::SDateTime getStartTimeInternal() const { return m_startTime; }
  const Dunlib400::SWCharString& factoryName() const noexcept { return m_name; }
  const Dunlib400::SWCharString& kind() const noexcept { return m_kind; }

  // Splits an interface specification into a host and a port text.
  static void GetInterfaceName(const Dunlib400::SWCharString& spec, Dunlib400::SWCharString& host,
                               Dunlib400::SWCharString& port);
  static bool GetNamingContext(NS_Handle, const Dunlib400::SWCharString&, Dunlib400::SWCharString&) { return true; }
  // Binds object (borrowed) as {name, kind} in the context {context, ""}.
  // The flag has no effect.
  static BindFactoryResults BindFactory(NS_Handle handle, bool flag, const Dunlib400::SWCharString& name,
                                        const Dunlib400::SWCharString& kind, const Dunlib400::SWCharString& context,
                                        CORBA::Object_ptr object);
  static bool UnbindFactory(NS_Handle handle, const Dunlib400::SWCharString& name,
                            const Dunlib400::SWCharString& kind, const Dunlib400::SWCharString& context);

  // YORVFactory
  CORBA::Object_ptr newService(const CORBA::WChar* serviceName, const CORBA::WChar* userUri) override;
  CORBA::WChar* versionInfo() override;
  CORBA::WChar* getVersion() override;
  // "ddd MMM dd HH:mm:ss yyyy\n" in UTC.
  CORBA::WChar* startTime() override;
  CORBA::Float getZEPSchema() override;
  CORBA::Boolean isServerReady() override;
  CORBA::Boolean isServerShutdownPending() override;
  CORBA::Object_ptr newBrowser(const CORBA::WChar* browserName, const CORBA::WChar* userUri) override;
  void killServer(CORBA::UShort how) override;
  CORBA::Boolean isShareable() override;
  CORBA::Boolean isTerminateOnIdle() override;
  CORBA::Long maxConnects() override;
  CORBA::Long currentConnects() override;
  ZEP_SeqNames* getServices() override;
  CORBA::Float getServiceSchema(const CORBA::WChar* serviceName) override;
  ImplServ_YORVFactory::SeqObjects* newServices(const ZEP_SeqNames& serviceNames,
                                                const ZEP_SeqNames& userUris) override;

 protected:
  [[noreturn]] static void NotImplemented(const char16_t* reason);

 private:
  void registerAtStartup();
  void openListeners();
  void stopWorkerThreads();
  void unregister();
  bool askNameService(bool cms, Dunlib400::SWCharString& name) const;

  uint16_t m_port = 0;
  Dunlib400::JTCHandleT<YORVPortListener> m_ipv4Listener;
  Dunlib400::JTCHandleT<YORVPortListener> m_ipv6Listener;
  Dunlib400::JTCHandleT<Dunlib400::TerminatingThread> m_rebindThread;
  CORBA::ORB_var m_orb;
  const Dunlib400::SWCharString m_name;
  const Dunlib400::SWCharString m_kind;
  const Dunlib400::SWCharString m_context;
  Dunlib400::SWCharString m_nameServer;
  Dunlib400::SWCharString m_socksRoute;
  const Dunlib400::SWCharString m_extra1;
  const Dunlib400::SWCharString m_extra2;
  const Dunlib400::SWCharString m_ipv4Interface;
  const Dunlib400::SWCharString m_ipv6Interface;
  const Dunlib400::SDateTime m_startTime;
  NS_Handle m_hNameServer = nullptr;
  std::atomic<bool> m_bindFailed{false};
  // Set once this factory (or its rebind thread) bound it: only then does the stop unbind.
  std::atomic<bool> m_bound{false};
  const bool m_register;
  mutable std::atomic<int32_t> m_disabled{1};
  mutable std::mutex m_tokenLock;
  Dunlib400::SWCharString m_token;
};

}  // namespace Zeplibhelper400

#endif
