// The stand-in CMS: a process of our own that plays a cluster's central
// management server for the tests and the demo. It serves a server factory
// (ServiceFactory) whose "InfoStore" answers the directories' query texts from a
// JSON table (cmstable.h) and whose "Pinger" records pings, and it answers
// the discovery exchange for the kind "aps" with the library's
// YORVPortListener, so its CMS name is "<host>:<port>". It files itself as
// the CMS of its cluster: its own "aps" record with its factory's IOR. Given
// a name server, it binds its factory there in the context {"cms", ""} as
// {<CMS name>, "aps"} and {<cluster name>, "cluster"} while it runs.
//
// It also hosts a "Logon" (cmslogon.h) for the one user of its credentials
// file, with failover tokens signed by the cluster's token key, and a
// "ZEPAdministrator"; its factory refuses a user URI naming a session it
// did not open (cmsfactory.h).
//
// Its first line of output is "cms <host>:<port> <factory IOR>"; then one
// line per query text, free, ping and logon (lineoutput.h). It runs until its
// standard input is closed or a client calls killServer (0xFFFF through the
// process's server controller, as a server of the platform stops).
//
//   standin_cms --table <file> [--host 127.0.0.1] [--port <n>] [--page-size <n>]
//               [--endless-iterator] [--system-exception]
//               [--long-factory-name <n>] [--padded-ior <n>] [--name-server <host:port>]
//               [--credentials <file>] [--token-key <file>] [--line-prefix <text>]
//
//   --host address         where its ORB, its discovery listener and its CMS name
//                          are: 127.0.0.1 unless given; "::1" for IPv6 loopback
//   --credentials file     the user's name and password, one a line (credentials.h)
//   --token-key file       the cluster's key of failover tokens (cmssecrets.h)
//   --page-size n          at most n rows in a query's first sequence, the rest
//                          through an iterator, n a page
//   --endless-iterator     the iterator never ends (test mode)
//   --system-exception     every query raises NO_RESOURCES (test mode)
//   --long-factory-name n  the listener answers a factory name of n characters
//   --padded-ior n         the listener answers the IOR padded with "0" to n characters
//   --line-prefix text     written in front of each line of output, so that its
//                          lines stay known in an output it shares with others

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <dunlib/csisocket.h>
#include <zeplibhelper/yorvportlistener.h>

#include "cmsadministrator.h"
#include "cmsfactory.h"
#include "cmsinfostore.h"
#include "cmslogon.h"
#include "cmsrandom.h"
#include "cmssecrets.h"
#include "credentials.h"
#include "cmssessions.h"
#include "cmstable.h"
#include "cmstokens.h"
#include "lineoutput.h"
#include "printingpinger.h"
#include "demonameservice.h"
#include "demostartup.h"
#include "factoryserver.h"
#include "servicefactory.h"

namespace {

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;
using Zeplibhelper400::YORVPortListener;
using namespace StandInCms;

constexpr int32_t kOwnRecordId = 10;
constexpr const char16_t* kCmsKind = u"aps";
constexpr const char16_t* kNameContext = u"cms";
constexpr const char16_t* kClusterKind = u"cluster";
constexpr uint32_t kMaxTestLength = 1 << 20;
constexpr std::size_t kOwnTokenKeyBytes = 32;

struct Options {
  std::string table;
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  StoreModes modes;
  uint32_t factoryNameLength = 0;
  uint32_t paddedIorLength = 0;
  std::string nameServer;
  std::string credentials;
  std::string tokenKey;
  std::string linePrefix;
};

std::optional<uint32_t> Number(const char* text, uint32_t limit) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (!*text || *end || value > limit) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    std::optional<uint32_t> number;
    if (option == "--endless-iterator") {
      options.modes.endlessIterator = true;
      continue;
    }
    if (option == "--system-exception") {
      options.modes.systemException = true;
      continue;
    }
    if (!value) return std::nullopt;
    ++i;
    if (option == "--table") {
      options.table = value;
    } else if (option == "--name-server") {
      options.nameServer = value;
    } else if (option == "--credentials") {
      options.credentials = value;
    } else if (option == "--token-key") {
      options.tokenKey = value;
    } else if (option == "--line-prefix") {
      options.linePrefix = value;
    } else if (option == "--host") {
      options.host = value;
    } else if (option == "--port" && (number = Number(value, 65535))) {
      options.port = static_cast<uint16_t>(*number);
    } else if (option == "--page-size" && (number = Number(value, kMaxTestLength))) {
      options.modes.pageSize = *number;
    } else if (option == "--long-factory-name" && (number = Number(value, kMaxTestLength))) {
      options.factoryNameLength = *number;
    } else if (option == "--padded-ior" && (number = Number(value, kMaxTestLength))) {
      options.paddedIorLength = *number;
    } else {
      return std::nullopt;
    }
  }
  if (options.table.empty()) return std::nullopt;
  return options;
}

std::u16string Wide(const std::string& text) {
  SWCharString wide;
  wide.copyFrom(text);
  return std::u16string(wide.view());
}

// The factory's two bindings in the name service while this object lives.
class NameBindings {
 public:
  NameBindings(CORBA::ORB_ptr orb, const std::string& address, const std::u16string& cmsName, TableFile& table,
               CORBA::Object_ptr factory)
      : names_(orb, true, address, kNameContext), cmsName_(cmsName) {
    std::string error;
    cluster_ = table.Current(error).cluster;
    names_.Bind(cmsName_.c_str(), kCmsKind, factory);
    // One CMS of a running cluster holds the cluster's name; another stand-in
    // of that cluster runs beside it under its own CMS name.
    holdsCluster_ = names_.BindUnlessHeld(cluster_.c_str(), kClusterKind, factory);
  }
  ~NameBindings() {
    try {
      if (holdsCluster_) names_.Unbind(cluster_.c_str(), kClusterKind);
      names_.Unbind(cmsName_.c_str(), kCmsKind);
    } catch (const std::runtime_error& e) {
      std::cerr << "standin_cms: " << e.what() << std::endl;
    }
  }
  NameBindings(const NameBindings&) = delete;
  NameBindings& operator=(const NameBindings&) = delete;

 private:
  ZepDemo::DemoNameService names_;
  const std::u16string cmsName_;
  std::u16string cluster_;
  bool holdsCluster_ = false;
};

// Returns when standard input has ended or the factory was asked to stop.
void WaitForEnd(ZepDemo::ServiceFactory& factory) {
  while (!factory.KillRequested()) {
    const int32_t ready = CSISocket::isReadable(0, 0.1);
    if (ready < 0) return;
    if (ready == 1 && std::cin.get() == std::char_traits<char>::eof()) return;
  }
}

// What the logon needs; throws ZepDemo::CredentialsError when a secret file cannot be read.
struct LogonSecrets {
  std::optional<ZepDemo::Credentials> credentials;
  std::string tokenKey;
  std::string linePrefix;
};

LogonSecrets ReadSecrets(const Options& options) {
  LogonSecrets secrets;
  if (!options.credentials.empty()) secrets.credentials = ZepDemo::ReadCredentials(options.credentials);
  secrets.tokenKey = options.tokenKey.empty() ? RandomBytes(kOwnTokenKeyBytes) : ReadTokenKey(options.tokenKey);
  return secrets;
}

int Serve(const Options& options, LogonSecrets secrets, TableFile& table, CORBA::ORB_ptr orb, CORBA::BOA_ptr boa,
          ZepDemo::FactoryServer& server) {
  const std::u16string host = Wide(options.host);
  const int32_t family = ZepDemo::HostFamily(host.c_str());
  std::optional<ZepDemo::PortHold> held;
  if (!options.port) held.emplace(host.c_str());
  const uint16_t port = options.port ? options.port : held->port();
  if (port == 0) {
    std::cerr << "standin_cms: no free port on " << options.host << std::endl;
    return 1;
  }
  std::string cmsName;
  CSISocket::appendPort(SWCharString(std::u16string_view(host)), port).copyTo(cmsName);

  CmsSessions sessions;
  std::string tableError;
  const FailoverTokens tokens(std::move(secrets.tokenKey), table.Current(tableError).cluster);
  auto* pinger = new ZepDemo::PrintingPinger(
      [&sessions](std::u16string_view id) { return sessions.Label(id).value_or(ZepDemo::Printable(id)); });
  pinger->_obj_is_ready(boa);
  CORBA::Object_var pingerRef = pinger->_this();
  auto* logon = new CmsLogon(table, sessions, tokens, std::move(secrets.credentials));
  logon->_obj_is_ready(boa);
  CORBA::Object_var logonRef = logon->_this();
  auto* administrator = new CmsAdministrator({L"InfoStore", L"Logon", L"Pinger", L"ZEPAdministrator"});
  administrator->_obj_is_ready(boa);
  CORBA::Object_var administratorRef = administrator->_this();
  // The store needs the factory's IOR for the CMS's own record, the factory the store's reference.
  ServerRecord self{kOwnRecordId, Wide(cmsName), Wide(cmsName), kCmsKind, u"", true, false};
  auto* factory = new CmsFactory(orb, sessions);
  factory->SetService(L"Pinger", pingerRef);
  factory->SetService(L"Logon", logonRef);
  factory->SetService(L"ZEPAdministrator", administratorRef);
  factory->_obj_is_ready(boa);
  ImplServ_YORVFactory_var factoryRef = factory->_this();
  CORBA::String_var ior = orb->object_to_string(factoryRef);
  self.ior = Wide(ior.in());
  AppliedModels applied;
  CmsPusher pusher(table, applied);
  auto* store = new CmsInfoStore(table, pusher, applied, self, options.modes, boa);
  store->_obj_is_ready(boa);
  CORBA::Object_var storeRef = store->_this();
  factory->SetService(L"InfoStore", storeRef);

  std::string listenerIor = ior.in();
  if (options.paddedIorLength > listenerIor.size()) listenerIor.resize(options.paddedIorLength, '0');
  const std::u16string factoryName =
      options.factoryNameLength ? std::u16string(options.factoryNameLength, u'f') : Wide(cmsName);
  Dunlib400::JTCHandleT<YORVPortListener> listener(
      new YORVPortListener(SWCharString(std::u16string_view(factoryName)), kCmsKind,
                           SWCharString(Wide(listenerIor)), SWCharString(std::u16string_view(host)), family,
                           port));
  int result = 1;
  if (!listener->setUp()) {
    std::cerr << "standin_cms: cannot listen on " << cmsName << std::endl;
  } else {
    // Bound and named first, then serving: no event line comes before the "cms" line.
    std::optional<NameBindings> names;
    bool serving = false;
    try {
      if (!options.nameServer.empty()) names.emplace(orb, options.nameServer, Wide(cmsName), table, factoryRef);
      ZepDemo::WriteLine("cms " + cmsName + " " + ior.in());
      listener->start();
      serving = true;
      server.Serve(factory);
      boa->impl_is_ready(nullptr, true);
      WaitForEnd(*factory);
      result = 0;
    } catch (const std::runtime_error& e) {
      std::cerr << "standin_cms: " << e.what() << std::endl;
    }
    server.Serve(nullptr);
    if (serving) YORVPortListener::stopListener(listener);  // else its destructor closes the socket
  }
  pusher.Stop();
  store->DisposeIterators();
  factory->_dispose();
  store->_dispose();
  administrator->_dispose();
  logon->_dispose();
  pinger->_dispose();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: standin_cms --table <file> [--host <address>] [--port <n>] [--page-size <n>]\n"
                 "                   [--endless-iterator] [--system-exception]\n"
                 "                   [--long-factory-name <n>] [--padded-ior <n>] [--name-server <host:port>]\n"
                 "                   [--credentials <file>] [--token-key <file>] [--line-prefix <text>]\n";
    return 2;
  }
  ZepDemo::SetLinePrefix(options->linePrefix);
  ZepDemo::UtilityScope utilities;
  std::optional<TableFile> table;
  LogonSecrets secrets;
  try {
    table.emplace(options->table);
    secrets = ReadSecrets(*options);
  } catch (const std::runtime_error& e) {
    std::cerr << "standin_cms: " << e.what() << std::endl;
    return 1;
  }
  const std::u16string host = Wide(options->host);
  if (ZepDemo::HostFamily(host.c_str()) == 0) {
    std::cerr << "standin_cms: --host " << options->host << " names no address of this machine" << std::endl;
    return 1;
  }
  ZepDemo::DemoOrb orb;
  try {
    orb = ZepDemo::StartOrb(1, argv, Zeplibhelper400::OCI_Config::ServerType_Server, host.c_str());
  } catch (...) {
    std::cerr << "standin_cms: start-up failed: " << ZepDemo::StartupFailureText() << std::endl;
    return 1;
  }
  int result = 1;
  // killServer(0xFFFF) reaches the server's stop through this controller.
  auto server = Dunlib400::MakeRefCounted<ZepDemo::FactoryServer>();
  Dunlib400::SIServerController controller(server);
  try {
    result = Serve(*options, std::move(secrets), *table, orb.orb, orb.boa, *server);
  } catch (const CORBA::Exception& e) {
    std::cerr << "standin_cms: " << e._name() << std::endl;
  }
  ZepDemo::StopOrb(orb);
  return result;
}
