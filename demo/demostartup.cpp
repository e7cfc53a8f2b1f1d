/*
 * Brings the ORB and BOA up in stages and takes them down again. The program's arguments and the
 * registry feed each configuration stage, while a private, extended copy of the arguments feeds
 * the ORB and then the BOA. A failure after the ORB exists tears down what was built before it
 * passes on, and the caller's catch block can turn it into text. Separate socket helpers find a
 * host's address family and reserve a port on it.
 */
#include "demostartup.h"

#include <cstring>
#include <string>
#include <vector>

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <dunlib/siserverexception.h>
#include <dunlib/paramlineargs.h>
#include <dunlib/registry.h>
#include <dunlib/resmanager.h>
#include <orb/fssl.h>
#include <orb/obproperties.h>
#include <orb/orbinit.h>
#include <zeplibhelper/corbainit.h>

namespace ZepDemo {
namespace {

using Zeplibhelper400::OCI_Config;

std::string Narrow(const Dunlib400::SWCharString& text) {
  std::string narrow;
  text.copyTo(narrow);
  return narrow;
}

// "<host>:" ("[<IPv6 address>]:"): an endpoint's address whose port omniORB picks.
std::string EndpointAddress(const char16_t* host) {
  const std::string withPort = Narrow(Dunlib400::CSISocket::appendPort(host, 0));
  return withPort.substr(0, withPort.size() - 1);
}

// The comparison stops at the option's own length, so longer options that begin the same way, such
// as -ORBendPointPublish, also suppress the default endpoint.
bool NamesEndPoint(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "-ORBendPoint", std::strlen("-ORBendPoint")) == 0) return true;
  return false;
}

// The ORB's arguments: the program's own, then the demo's defaults. The
// words must outlive the ORB's start-up, which removes the -ORB ones.
class OrbArguments {
 public:
  OrbArguments(int argc, char** argv, const char16_t* host) : words_(argv, argv + argc) {
    if (!NamesEndPoint(argc, argv)) {
      // The first stage has installed the SSL context when SSL was asked for.
      const std::string transport = FSSL_init()->has_context() ? "giop:ssl:" : "giop:tcp:";
      Add("-ORBendPoint", transport + EndpointAddress(host));
    }
    Add("-ORBclientCallTimeOutPeriod", kCallTimeoutMs);
    // Pointers are taken only once words_ is complete: adding a word can reallocate the vector and
    // move its strings, leaving earlier pointers dangling.
    for (std::string& word : words_) pointers_.push_back(word.data());
    // The closing null follows the argv convention and is not included in count_.
    pointers_.push_back(nullptr);
    count_ = static_cast<int>(words_.size());
  }

  // Returned by reference because ORB_init lowers the count as it removes its options; BOA_init
  // then continues with the shortened list.
  int& count() { return count_; }
  char** words() { return pointers_.data(); }

 private:
  void Add(const char* option, const std::string& value) {
    words_.emplace_back(option);
    words_.emplace_back(value);
  }

  std::vector<std::string> words_;
  std::vector<char*> pointers_;
  int count_ = 0;
};

}  // namespace

UtilityScope::UtilityScope() {
  Dunlib400::SLogger::Initialize({});
  Dunlib400::SResManager::Initialize();
}

UtilityScope::~UtilityScope() {
  Dunlib400::SLogger::Terminate();
  Dunlib400::SResManager::Terminate();
}

DemoOrb StartOrb(int argc, char** argv, OCI_Config::ServerType type, const char16_t* host) {
  const Dunlib400::CParamLineArgs args(argc, argv);
  const Dunlib400::CompanyRegistry registry(u"KVR");

  OBProperties::init();
  Zeplibhelper400::CORBA_Init::AddSocksProperty();
  OCI_Config::Initialize_BeforeORBInit(args, registry, type);

  // Must follow the first configuration stage, since the constructor asks whether an SSL context
  // exists to choose between giop:ssl and giop:tcp.
  OrbArguments orbArgs(argc, argv, host);
  // Declared outside the try block so that the handler can reach whatever has been started.
  // ORB_init itself stays outside too: if it throws, there is no ORB to destroy.
  DemoOrb started;
  started.orb = CORBA_ORB_init(orbArgs.count(), orbArgs.words());
  try {
    OCI_Config::Initialize_BeforeBOAInit(args, registry);
    started.boa = started.orb->BOA_init(orbArgs.count(), orbArgs.words(), "omniORB4_BOA");
    if (type == OCI_Config::ServerType_Server)
      OCI_Config::Initialize_AfterORBBOAInit_Server(args, registry, started.orb, started.boa);
    else
      OCI_Config::Initialize_AfterORBBOAInit(args, registry, started.orb, started.boa);
  } catch (...) {
    // If BOA_init was what failed, boa is still nil and StopOrb destroys the ORB alone.
    StopOrb(started);
    throw;
  }
  return started;
}

// The references stay non-nil after destroy, so call this once for each started ORB.
void StopOrb(DemoOrb& orb) {
  if (!CORBA::is_nil(orb.boa)) orb.boa->destroy();
  if (!CORBA::is_nil(orb.orb)) orb.orb->destroy();
}

std::string StartupFailureText() {
  try {
    // Rethrows the exception being handled so that its type selects a text below. With no
    // exception in flight, a bare throw ends the process through std::terminate.
    throw;
  } catch (const Dunlib400::SIServerException& e) {
    return Narrow(e.getText());
  } catch (const OCI_Config::Exception_MissingArgument& e) {
    return "the SSL setting " + Narrow(e.optionName) + " is missing";
  } catch (const OCI_Config::Exception_LoadingFile& e) {
    return "the SSL file " + Narrow(e.path) + " could not be read " + Narrow(e.detail);
  } catch (const FSSL_Manager::BadCertificate&) {
    return "an SSL certificate is not valid";
  } catch (const FSSL_Manager::BadKey&) {
    return "the SSL key cannot be used";
  } catch (const FSSL_Manager::BadCipher&) {
    return "no SSL cipher suite is available";
  } catch (const CORBA::Exception& e) {
    return e._name();
  } catch (...) {
    return "an unexpected failure";
  }
}

// The family is found by trying each lookup in turn: "::1" fails as IPv4 and is then accepted as
// IPv6.
int32_t HostFamily(const char16_t* host) {
  using Dunlib400::CSISocket;
  for (const int32_t family : {CSISocket::FAMILY_IPV4, CSISocket::FAMILY_IPV6}) {
    CSISocket::SocketAddress address;
    if (CSISocket::gethostbyname(host, family, address)) return family;
  }
  return 0;
}

// Each early return leaves port_ at 0, which is how a caller learns that no port is held.
PortHold::PortHold(const char16_t* host) {
  using Dunlib400::CSISocket;
  const int32_t family = HostFamily(host);
  CSISocket::SocketAddress address;
  // HostFamily reports only the family, so the address is looked up again for the bind.
  if (family == 0 || !CSISocket::gethostbyname(host, family, address)) return;
  socket_ = CSISocket::socket(family);
  if (socket_ == CSISocket::INVALID_HANDLE) return;
  // A failed bind gives -1, which the next line turns into 0. The socket is kept even then, and
  // the destructor closes it.
  const int32_t port = CSISocket::bind(socket_, address) == 0 ? CSISocket::getlocalport(socket_) : -1;
  port_ = static_cast<uint16_t>(port > 0 ? port : 0);
}

PortHold::~PortHold() {
  if (socket_ != Dunlib400::CSISocket::INVALID_HANDLE) Dunlib400::CSISocket::close(socket_);
}

}  // namespace ZepDemo
