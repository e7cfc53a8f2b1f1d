// The sample client: the road of one request, as far as the library takes it
// today.
//   1. The ORB starts through the library's stages (demostartup.h).
//   2. The name service lists the factories of the kind "APSClassFactory"
//      that are bound in the demo's context (demonameservice.h). A factory
//      manager (YORVSimpleFactoryMgr) finds them and reports each one up;
//      one is resolved by its name-service key (ResolveNS), the other by
//      its host port (ResolveSocket), and both tell their start time.
//      Discovery: the server's discovery listener names the factory of the
//      kind "APSClassFactory" (GetIOR); the factory's addresses are read out
//      of its IOR (ParseIOR).
//   3. The factory hands out its "InfoStore" service; one query answers info
//      objects, whose properties are read as property bags (CWireObject),
//      one of them also through its version-3 text. The client's request is
//      a ServerSpec whose criteria pick one of the rows out of a QBSet
//      (serverpick.h).
//   4. A query the InfoStore refuses: its zep_abuse becomes the error model's
//      GenericClientException, a code and a list of messages.
//   5. With a CMS named: the socket directory finds the CMS's factory, and the
//      server query on its InfoStore lists the servers of the kind
//      (cmsservers.h). The rows are filed in a server handler, which picks
//      one round robin three times; the last pick hands out its
//      "InfoStore" (serverroundrobin.h).
//   6. With the user's credentials as well: the service manager
//      (ServiceMgrFactory::init, which starts the client's ORB from the KVR
//      values) logs the user on through the CMS's unmanaged "Logon"
//      (demologon.h) and hands out two new managed InfoStores of the kind,
//      which are queried through failover proxies and name the servers
//      that answered (managedstores.h). A third one's proxy makes a marked
//      query, during which run_demo.sh stops the answering server by its
//      PID; the other server answers the same call.
//   7. The servers are asked to stop (killServer(0xFFFF)); the one stopped
//      in step 6 is gone already.
//
//   demo_client <discovery host:port> <second discovery host:port> [<cms host:port>
//               [--credentials <file>]] [start-up options] [ORB options]
//   demo_client --bindings [start-up options] [ORB options]   (step 2's list only)
//   demo_client --query <discovery host:port> [start-up options] [ORB options]   (step 3's query only)

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <dunlib/csisocket.h>
#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <zepinames.h>
#include <zeplibhelper/exceptionmapping.h>
#include <zeplibhelper/genericclientexception.h>
#include <zeplibhelper/getior.h>
#include <zeplibhelper/parseior.h>
#include <zeplibhelper/propertynames.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/yorvsimplefactory.h>
#include <zeplibhelper/yorvsimplefactorymgr.h>
#include <zeplibhelper/zepframeworkexception.h>
#include <zepframework/servicemgrfactory.h>

#include "cmsservers.h"
#include "credentials.h"
#include "demologon.h"
#include "demonameservice.h"
#include "demostartup.h"
#include "managedstores.h"
#include "serverpick.h"
#include "serverroundrobin.h"

namespace {

using Dunlib400::CSISocket;
using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
using Dunlib400::SZEPString;
using Zeplibhelper400::CWireObject;
using Zeplibhelper400::GenericClientException;
using Zeplibhelper400::TypeHolder;
using Zeplibhelper400::YORVSimpleFactory;
using Zeplibhelper400::YORVSimpleFactoryMgr;

using Bag = CSmartRefCountPtr<CWireObject>;

constexpr const char* kServerKind = "APSClassFactory";
constexpr const char16_t* kWideKind = u"APSClassFactory";
constexpr const char16_t* kContext = u"demo";
constexpr const char16_t* kFirstFactory = u"demo.SampleServer";
constexpr const wchar_t* kQuery = L"SELECT SI_ID, SI_NAME, SI_DESCRIPTION FROM KX_INFOOBJECTS";
constexpr const wchar_t* kRefusedQuery = L"SELECT SI_ID FROM KX_NOSUCHTABLE";

std::string Narrow(const SWCharString& text) {
  std::string narrow;
  text.copyTo(narrow);
  return narrow;
}

std::string Narrow(const CORBA::WChar* wide) { return wide ? SZEPString(SZEPString::FromWire(wide)).narrow() : ""; }

// The factory that discovery found.
struct Discovered {
  std::string ior;
  std::string name;
};

std::optional<Discovered> Discover(const std::string& host, int32_t port) {
  std::vector<char> ior(Zeplibhelper400::GETIOR_MAX_IOR_LENGTH + 1);
  std::vector<char> name(Zeplibhelper400::GETIOR_MAX_NAME_LENGTH + 1);
  auto iorLength = static_cast<uint32_t>(ior.size());
  auto nameLength = static_cast<uint32_t>(name.size());
  const int result = GetIOR(host.c_str(), port, kServerKind, ior.data(), &iorLength, name.data(), &nameLength);
  if (result != GETIOR_OK) {
    std::cerr << "demo_client: discovery at " << host << ":" << port << " failed (GetIOR " << result << ")\n";
    return std::nullopt;
  }
  return Discovered{ior.data(), name.data()};
}

const char* FamilyText(int32_t family) {
  if (family == CSISocket::FAMILY_IPV4) return " (IPv4)";
  if (family == CSISocket::FAMILY_IPV6) return " (IPv6)";
  return "";
}

void PrintAddresses(const std::string& ior) {
  std::list<CSISocket::Address> addresses;
  Zeplibhelper400::ParseIOR(ior.c_str(), addresses);
  for (const CSISocket::Address& address : addresses)
    std::cout << "  factory address " << address.host.c_str() << ":" << address.port << FamilyText(address.family)
              << "\n";
}

// The property's value as text; "-" when the bag has none.
std::string PropText(const CWireObject& bag, int32_t id) {
  CWireObject::ConstHolderPtr value;
  SWCharString text;
  if (!bag.GetPropWireProp(id, value, false) || !value->ToString(text)) return "-";
  return Narrow(text);
}

// Each info object's property sequence as a bag.
std::vector<Bag> ToBags(const ZEP_ZEPi_InfoWireObjects& objects) {
  std::vector<Bag> bags;
  for (CORBA::ULong i = 0; i < objects.length(); ++i)
    bags.emplace_back(new CWireObject(objects[i].propBag, TypeHolder::URL_VERSION_3));
  return bags;
}

void PrintBags(const std::vector<Bag>& bags) {
  // Properties are read by id; the table maps the names to them.
  const int32_t idId = CWireObject::LookupProperty(Zeplibhelper400::WP_SI_ID_W);
  const int32_t nameId = CWireObject::LookupProperty(Zeplibhelper400::WP_SI_NAME_W);
  const int32_t descriptionId = CWireObject::LookupProperty(Zeplibhelper400::WP_SI_DESCRIPTION_W);
  std::cout << "  property ids: SI_ID " << idId << ", SI_NAME " << nameId << ", SI_DESCRIPTION " << descriptionId
            << "\n";
  for (const Bag& bag : bags)
    std::cout << "  " << std::setw(2) << PropText(*bag, idId) << " " << std::left << std::setw(16)
              << PropText(*bag, nameId) << std::right << " " << PropText(*bag, descriptionId) << "\n";
}

// One bag as its version-3 text, and that text read back into a new bag.
bool ShowText(const CWireObject& bag) {
  const int32_t nameId = CWireObject::LookupProperty(Zeplibhelper400::WP_SI_NAME_W);
  const Dunlib400::SAsciiString text = bag.MakeURLA();
  std::cout << "bag of \"" << PropText(bag, nameId) << "\" as text: " << text.c_str() << "\n";
  const Bag copy(new CWireObject(text));
  const bool same = copy->MakeURLA() == text;
  std::cout << "  read back: " << copy->GetCount() << " properties, SI_NAME \"" << PropText(*copy, nameId)
            << "\", same text: " << (same ? "yes" : "no") << "\n";
  return same;
}

std::string Hex(int32_t code) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << static_cast<uint32_t>(code);
  return text.str();
}

// The error model's view of a failure: its code and each message's text.
void PrintException(const GenericClientException& e) {
  std::cout << "  code " << Hex(e.get_ErrorCode()) << "\n";
  std::istringstream messages(Narrow(e.get_Reason()));
  for (std::string line; std::getline(messages, line);) std::cout << "  message: " << line << "\n";
}

// True when the InfoStore refused the query with a zep_abuse.
bool RunRefusedQuery(ZEP_ZEPi_InfoStore_ptr store) {
  std::cout << "query \"" << Narrow(kRefusedQuery) << "\":\n";
  ZEP_ZEPi_InfoWireObjects_var objects;
  try {
    store->query(0, kRefusedQuery, objects.out());
  } catch (const ZEP_zep_abuse& a) {
    GenericClientException e;
    Zeplibhelper400::MapServerException(a, ZEP_HERE, e);
    PrintException(e);
    return true;
  }
  std::cout << "  answered, but the sample server refuses it\n";
  return false;
}

struct HostPort {
  std::string host;
  int32_t port = 0;
};

// The demo's factories bound in the name service.
void ListBindings(CORBA::ORB_ptr orb) {
  ZepDemo::DemoNameService names(orb, /*server=*/false);
  const std::vector<std::string> bound = names.List(kWideKind);
  std::cout << "name service at " << names.address() << ": " << bound.size()
            << (bound.size() == 1 ? " factory" : " factories") << " of kind \"" << kServerKind
            << "\" in context \"demo\"\n";
  for (const std::string& name : bound) std::cout << "  " << name << "\n";
}

// Prints each factory the manager reports up or down.
class PrintingListener : public Zeplibhelper400::YORVSimpleFactoryMgrListener {
 public:
  bool serverChanged(const SWCharString& name, ImplServ_YORVFactory_ptr, bool down) override {
    // The manager's key is "<context>.<factory name>".
    const std::string key = Narrow(name);
    const size_t dot = key.find('.');
    const std::string context = dot == std::string::npos ? std::string() : key.substr(0, dot);
    std::cout << "factory manager: " << key.substr(dot + 1) << " in context \"" << context << "\""
              << (down ? " is down" : " is up") << std::endl;
    return true;
  }
};

void PrintStartTime(const std::string& how, const SWCharString& name, ImplServ_YORVFactory_ptr factory) {
  CORBA::WString_var started = factory->startTime();
  std::cout << how << ": " << Narrow(name) << " started " << Narrow(started.in());  // ends with a newline
}

// A reference to the first factory by its name-service key; nil when there is none.
ImplServ_YORVFactory_var ResolveByName(CORBA::ORB_ptr orb, const SWCharString& nameServer) {
  NS_Handle handle = nullptr;
  ImplServ_YORVFactory_var found;
  if (YORVSimpleFactoryMgr::LocateNamingService(orb, nameServer, handle, false)) {
    ID_Kind_Struct context;
    ID_Kind_Struct key;
    nskey(context, kContext, u"");
    nskey(key, kFirstFactory, kWideKind);
    if (!YORVSimpleFactoryMgr::ResolveNS(handle, context, key, found)) found = ImplServ_YORVFactory::_nil();
    NSClientLibrary().TermNameService(&handle);
  }
  return found;
}

// The manager's view, and the two factories as the two lookups find them;
// the second one's reference goes to `second`.
bool FindFactories(CORBA::ORB_ptr orb, const HostPort& secondAt, ImplServ_YORVFactory_var& second) {
  const char* address = std::getenv("ZEP_DEMO_NAMESERVER");
  SWCharString nameServer;
  nameServer.copyFrom(address ? address : "");
  YORVSimpleFactoryMgr manager(orb, kWideKind, nameServer, kContext, u"demo_client");
  manager.Start(Dunlib400::MakeRefCounted<PrintingListener>());
  std::cout << "factory manager: " << manager.GetNumKnownServers() << " factories known\n";
  manager.Stop();

  ImplServ_YORVFactory_var first = ResolveByName(orb, nameServer);
  SWCharString secondHost;
  secondHost.copyFrom(secondAt.host);
  SWCharString secondName;
  const bool resolved = YORVSimpleFactoryMgr::ResolveSocket(
      {secondHost, static_cast<uint16_t>(secondAt.port)}, kWideKind, orb, second, secondName, nullptr);
  if (CORBA::is_nil(first) || !resolved) {
    std::cerr << "demo_client: the name service or the second server's port did not resolve\n";
    return false;
  }
  PrintStartTime("name service", kFirstFactory, first);
  PrintStartTime("host port " + secondAt.host + ":" + std::to_string(secondAt.port), secondName, second);
  return true;
}

// The factory discovery found; nil (reported) when the IOR is none.
ImplServ_YORVFactory_ptr FactoryOf(CORBA::ORB_ptr orb, const Discovered& found) {
  CORBA::Object_var object = orb->string_to_object(found.ior.c_str());
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  if (CORBA::is_nil(factory)) std::cerr << "demo_client: the IOR is not a server factory\n";
  return factory._retn();
}

// The factory's "InfoStore"; nil (reported) when it is none.
ZEP_ZEPi_InfoStore_ptr InfoStoreOf(ImplServ_YORVFactory_ptr factory) {
  const SZEPString serviceName{std::u16string_view(Zeplibhelper400::NativeChar_Services::ZEPi_IInfoStore)};
  CORBA::Object_var service = factory->newService(serviceName.wchar(), L"");
  ZEP_ZEPi_InfoStore_var store = ZEP_ZEPi_InfoStore::_narrow(service);
  if (CORBA::is_nil(store)) std::cerr << "demo_client: the factory's InfoStore is not an InfoStore\n";
  return store._retn();
}

// The sample query, its rows printed and read into bags.
std::vector<Bag> RunQuery(ZEP_ZEPi_InfoStore_ptr store) {
  ZEP_ZEPi_InfoWireObjects_var objects;
  const CORBA::Long count = store->query(0, kQuery, objects.out());
  std::cout << "query \"" << Narrow(kQuery) << "\": " << count << " objects\n";
  std::vector<Bag> bags = ToBags(objects.in());
  PrintBags(bags);
  return bags;
}

// Only the sample query, on the InfoStore of the server discovered at `at`.
int QueryOnly(CORBA::ORB_ptr orb, const HostPort& at) {
  const std::optional<Discovered> found = Discover(at.host, at.port);
  if (!found) return 1;
  ImplServ_YORVFactory_var factory = FactoryOf(orb, *found);
  if (CORBA::is_nil(factory)) return 1;
  ZEP_ZEPi_InfoStore_var store = InfoStoreOf(factory);
  if (CORBA::is_nil(store)) return 1;
  RunQuery(store);
  store->free();
  return 0;
}

// Step 6: the user's session and the managed InfoStores of the kind.
bool RunManaged(const SWCharString& cms, const std::string& credentialsFile) {
  const CSmartRefCountPtr<Zeplibhelper400::IServiceMgr> manager = Zeplibhelper400::ServiceMgrFactory::getServiceMgr();
  if (!manager) return false;
  const ZepDemo::Credentials credentials = ZepDemo::ReadCredentials(credentialsFile);
  const std::optional<ZepDemo::DemoSession> session = ZepDemo::LogOn(*manager, cms, credentials);
  if (!session) return false;
  std::cout << "service manager: " << credentials.user << " logged on to the CMS " << Narrow(cms)
            << " through its Logon\n";
  const bool both = ZepDemo::ShowManagedStores(*manager, cms, u"APSClassFactory", *session);
  std::cout << (both ? "round robin: both servers served\n" : "round robin: one server served both\n");
  const bool movedOn = ZepDemo::ShowFailover(*manager, cms, u"APSClassFactory", *session);
  std::cout << (movedOn ? "failover: the other server answered the call\n"
                        : "failover: the call did not move to the other server\n");
  return both && movedOn;
}

// Asks the factory's server to stop; false when it is gone already.
bool AskToStop(ImplServ_YORVFactory_ptr factory) {
  try {
    factory->killServer(YORVSimpleFactory::KILL_BY_SERVER);
    return true;
  } catch (const CORBA::TRANSIENT&) {
  } catch (const CORBA::COMM_FAILURE&) {
  }
  return false;
}

int Run(CORBA::ORB_ptr orb, const HostPort& firstAt, const HostPort& secondAt, const SWCharString& cms,
        const std::string& credentialsFile) {
  ListBindings(orb);
  ImplServ_YORVFactory_var second;
  if (!FindFactories(orb, secondAt, second)) return 1;

  const std::string& host = firstAt.host;
  const int32_t port = firstAt.port;
  const std::optional<Discovered> found = Discover(host, port);
  if (!found) return 1;
  std::cout << "discovery at " << host << ":" << port << ": factory \"" << found->name << "\" of kind \""
            << kServerKind << "\"\n";
  PrintAddresses(found->ior);

  ImplServ_YORVFactory_var factory = FactoryOf(orb, *found);
  if (CORBA::is_nil(factory)) return 1;
  CORBA::WString_var version = factory->versionInfo();
  std::cout << "factory: " << Narrow(version) << "\n";
  ZEP_ZEPi_InfoStore_var store = InfoStoreOf(factory);
  if (CORBA::is_nil(store)) return 1;

  const std::vector<Bag> bags = RunQuery(store);
  const bool textReadsBack = !bags.empty() && ShowText(*bags.back());
  const bool picked = ZepDemo::PickWithCriteria(host, bags);
  const bool refused = RunRefusedQuery(store);
  store->free();  // before step 6 stops one of the servers
  std::vector<Zeplibhelper400::CPropWireObject::Ptr> servers;
  const bool listed = cms.isEmpty() || (ZepDemo::ListServersOnCms(orb, cms.c_str(), u"APSClassFactory", servers) &&
                                        ZepDemo::PickRoundRobin(orb, servers));
  const bool managed = credentialsFile.empty() || RunManaged(cms, credentialsFile);

  // Each server's stop runs on a thread of its own after the reply has left.
  const int asked = AskToStop(factory) + AskToStop(second);
  std::cout << "servers asked to stop: " << asked << " of 2";
  if (asked < 2) std::cout << " (a server killed on purpose is gone already)";
  std::cout << "\n";
  return textReadsBack && picked && refused && listed && managed ? 0 : 1;
}

}  // namespace

// "host:port" as a HostPort; nothing for another text.
std::optional<HostPort> ParseHostPort(const char* text) {
  SWCharString address;
  SWCharString host;
  int32_t port = 0;
  if (!address.copyFrom(text) || !CSISocket::splitNamePort(address, host, port)) return std::nullopt;
  return HostPort{Narrow(host), port < 0 ? 0 : port};
}

int main(int argc, char** argv) {
  const bool bindingsOnly = argc >= 2 && std::string(argv[1]) == "--bindings";
  const bool queryOnly = argc >= 3 && std::string(argv[1]) == "--query";
  const std::optional<HostPort> first = argc >= 3 ? ParseHostPort(argv[queryOnly ? 2 : 1]) : std::nullopt;
  const std::optional<HostPort> second = argc >= 3 && !queryOnly ? ParseHostPort(argv[2]) : std::nullopt;
  if (!bindingsOnly && !(first && (second || queryOnly))) {
    std::cerr << "usage: demo_client <discovery host:port> <second discovery host:port> [<cms host:port> "
                 "[--credentials <file>]] [start-up options] [ORB options]\n"
                 "       demo_client --bindings [start-up options] [ORB options]\n"
                 "       demo_client --query <discovery host:port> [start-up options] [ORB options]\n";
    return 2;
  }
  SWCharString cms;
  if (!bindingsOnly && !queryOnly && argc > 3 && argv[3][0] != '-') cms.copyFrom(argv[3]);
  const std::string credentialsFile =
      !cms.isEmpty() && argc > 5 && std::string(argv[4]) == "--credentials" ? argv[5] : "";
  // A line leaves whole when it ends, so that run_demo.sh can show the CMS's
  // lines beside the steps that caused them.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  ZepDemo::UtilityScope utilities;
  CWireObject::InitializeStaticPropertyMap();
  ZepDemo::DemoOrb orb;
  int result = 1;
  try {
    if (credentialsFile.empty()) {
      orb = ZepDemo::StartOrb(argc, argv, Zeplibhelper400::OCI_Config::ServerType_Client);
    } else {
      // The service manager starts the ORB from the KVR values; the client uses it too.
      Zeplibhelper400::ServiceMgrFactory::init();
      if (const CSmartRefCountPtr<Zeplibhelper400::IServiceMgr> manager =
              Zeplibhelper400::ServiceMgrFactory::getServiceMgr())
        orb.orb = manager->getORB();
    }
  } catch (...) {
    std::cerr << "demo_client: start-up failed: " << ZepDemo::StartupFailureText() << "\n";
  }
  try {
    if (!CORBA::is_nil(orb.orb) && bindingsOnly) {
      ListBindings(orb.orb);
      result = 0;
    } else if (!CORBA::is_nil(orb.orb) && queryOnly) {
      result = QueryOnly(orb.orb, *first);
    } else if (!CORBA::is_nil(orb.orb)) {
      result = Run(orb.orb, *first, *second, cms, credentialsFile);
    }
  } catch (const Zeplibhelper400::ZEPFrameworkException& e) {
    std::cerr << "demo_client: " << Narrow(e.toString()) << "\n";
  } catch (const ImplServ_YORVFactory::connection_failure& e) {
    std::cerr << "demo_client: the factory refused: " << Narrow(e.reason) << "\n";
  } catch (const CORBA::SystemException& e) {
    std::cerr << "demo_client: " << e._name() << "\n";
    PrintException(GenericClientException(e));
  } catch (const CORBA::Exception& e) {
    std::cerr << "demo_client: " << e._name() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "demo_client: " << e.what() << "\n";
  }
  if (!credentialsFile.empty()) Zeplibhelper400::ServiceMgrFactory::release();
  ZepDemo::StopOrb(orb);
  CWireObject::TerminateStaticPropertyMap();
  return result;
}
