// The smallest client host: starts the process's service manager, logs a
// user on to a CMS through the CMS's Logon, gets a managed InfoStore of a
// server kind and queries it through a failover proxy.
//
//   example_client <CMS host:port> <kind> <credentials file: user, then password, one a line>

#include <fstream>
#include <iostream>
#include <string>

#include <dunlib/logger.h>
#include <dunlib/siuri.h>
#include <zep_i_proxy.h>
#include <zepframework/abstractstubhelper.h>
#include <zepframework/servicemgrfactory.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/zepframeworkexception.h>
#include <zepsnames.h>

using Dunlib400::SWCharString;
using namespace Zeplibhelper400;

namespace {

// Narrows each stub of the managed service to the interface the proxy calls.
class StoreHelper : public AbstractStubHelperEx {
 public:
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override { return ZEP_ZEPi_InfoStoreEx4::_narrow(service); }
  void releaseStub(CORBA::Object_ptr&) override {}
};

class StoreHelpers : public IManagedService::IHelperFactory {
 public:
  IManagedService::IStubHelper* createHelper() override { return new StoreHelper; }
};

struct Session {
  SWCharString uri;    // the user's session: never printed
  SWCharString token;  // "<cms>@<failover token>": never printed
};

// UserLogonEx3 through the CMS's unmanaged "Logon"; nothing when it is refused.
bool LogOn(IServiceMgr& manager, const SWCharString& cms, const std::string& user, const std::string& password,
           Session& session) {
  const ServerSpec::Ptr spec(new ServerSpec(cms, u"aps", cms));
  CORBA::Object_var service = manager.getUnmanagedService(NativeChar_Services::ZEPs_ILogon, spec, SWCharString());
  ZEP_ZEPs_LogonEx3_var logon = ZEP_ZEPs_LogonEx3::_narrow(service);
  if (CORBA::is_nil(logon)) return false;
  const std::string text = user + '\0' + password;
  ZEP_ZEPs_Buffer credentials(static_cast<CORBA::ULong>(text.size()));
  credentials.length(static_cast<CORBA::ULong>(text.size()));
  for (CORBA::ULong i = 0; i < credentials.length(); ++i) credentials[i] = static_cast<CORBA::Octet>(text[i]);
  CORBA::String_var reply;
  ZEP_ZEPs_Buffer_var continuation;
  if (logon->UserLogonEx3(0, credentials, L"", reply.out(), continuation.out()) != ZEP_ZEPs_S_GRANTED) return false;
  const Dunlib400::CSmartRefCountPtr<CWireObject> bag(new CWireObject(Dunlib400::SAsciiString(reply.in())));
  SWCharString sessionId, failoverToken;
  bag->GetPropString(u"SI_SESSIONID", sessionId);
  bag->GetPropString(u"SI_FAILOVER_TOKEN", failoverToken);
  session = {Dunlib400::SIUri(cms, u"SI_SESSIONID", sessionId).makeURI(), cms + u"@" + failoverToken.view()};
  return true;
}

int Run(const SWCharString& cms, const SWCharString& kind, const std::string& user, const std::string& password) {
  Dunlib400::CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  if (!manager) {
    std::cerr << "example_client: the service manager did not start (the event log says why)\n";
    return 1;
  }
  Session session;
  if (!LogOn(*manager, cms, user, password, session)) {
    std::cerr << "example_client: the logon was refused\n";
    return 1;
  }
  std::cout << "client: logged on" << std::endl;
  StoreHelpers helpers;
  ServerSpec::Ptr spec(new ServerSpec(u"", kind, cms));  // any server of the kind the CMS knows
  InfoStoreEx4Proxy store(manager->getManagedService(IManagedService::NEW_ID, NativeChar_Services::ZEPi_IInfoStore,
                                                     spec, session.uri, session.token, helpers));
  ZEP_ZEPi_InfoWireObjects3_var rows;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
  const CORBA::Long count = store.queryEx3(0, 0, L"SELECT SI_SERVER_NAME FROM KX_INFOOBJECTS", rows.out(),
                                           iterator.out());
  SWCharString server;
  if (rows->length() > 0) {
    const Dunlib400::CSmartRefCountPtr<CWireObject> row(new CWireObject(Dunlib400::SAsciiString(rows[0].propBag.in())));
    row->GetPropString(u"SI_SERVER_NAME", server);
  }
  std::string name;
  server.copyTo(name);
  std::cout << "client: " << count << " row from " << name << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: example_client <CMS host:port> <kind> <credentials file>\n";
    return 2;
  }
  std::string user, password;
  std::ifstream credentials(argv[3]);
  if (!std::getline(credentials, user) || !std::getline(credentials, password)) {
    std::cerr << "example_client: " << argv[3] << " holds no user and password\n";
    return 2;
  }
  SWCharString cms, kind;
  cms.copyFrom(argv[1]);
  kind.copyFrom(argv[2]);
  Dunlib400::SLogger::Initialize({});  // the trace, assertion and event-log settings
  int status = 1;
  {
    ServiceMgrFactoryInit serviceManager;  // starts the ORB from the KVR settings; released at the scope's end
    try {
      status = Run(cms, kind, user, password);
    } catch (const ZEPFrameworkException& e) {
      std::string text;
      e.toString().copyTo(text);
      std::cerr << "example_client: code " << e.errCode() << ": " << text << std::endl;
    } catch (const CORBA::Exception& e) {
      std::cerr << "example_client: " << e._name() << std::endl;
    }
  }
  Dunlib400::SLogger::Terminate();
  return status;
}
