// The far side of the SSL loopback tests. It serves one object whose
// operation "echo" answers its string argument, prints the object's IOR on
// one line (or "ERROR <text>" when the start-up failed) and ends when its
// standard input closes or after a bounded time. Its endpoint is on loopback.
//
//   ssl_peer stages <options>   the start-up stages with these options
//   ssl_peer late <options>     the same with server type 0 in the first
//                               stage; prints "ERROR <exception> <last trace>"
//                               when the last stage raises an ORB exception
//   ssl_peer rogue <folder>     presents rogue.pem followed by a copy of the
//                               trusted ca.pem, as if ca.pem had issued it

#include <omniORB4/CORBA.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/paramlineargs.h>
#include <dunlib/siserverexception.h>

#include <orb/fssl.h>
#include <orb/obproperties.h>
#include <orb/orbinit.h>

#include <testsupport/childprocess.h>

#include <zeplibhelper/corbainit.h>
#include <zeplibhelper/ociconfig.h>
#include <zeplibhelper/trustdecider.h>

#include "support/testcertificates.h"

namespace {

using Zeplibhelper400::OCI_Config;

constexpr std::chrono::seconds kLifetime{100};
constexpr const char* kTypeId = "IDL:zep.test/SslEcho:1.0";

class Echo : public PortableServer::DynamicImplementation {
 public:
  explicit Echo(CORBA::ORB_ptr orb) : orb_(CORBA::ORB::_duplicate(orb)) {}

  CORBA::Boolean _is_a(const char* id) override {
    return std::strcmp(id, kTypeId) == 0 || std::strcmp(id, CORBA::Object::_PD_repoId) == 0;
  }
  char* _primary_interface(const PortableServer::ObjectId&, PortableServer::POA_ptr) override {
    return CORBA::string_dup(kTypeId);
  }
  void invoke(CORBA::ServerRequest_ptr request) override {
    if (std::strcmp(request->operation(), "echo") != 0) throw CORBA::BAD_OPERATION();
    CORBA::NVList_ptr args;  // the request takes it over
    orb_->create_list(0, args);
    CORBA::Any* text = args->add(CORBA::ARG_IN)->value();
    *text <<= "";
    request->arguments(args);
    const char* value = nullptr;
    *text >>= value;
    CORBA::Any result;
    result <<= value;
    request->set_result(result);
  }

 private:
  CORBA::ORB_var orb_;
};

// The words, then a loopback endpoint: SSL when a context is installed.
std::vector<char*> OrbArgs(std::vector<std::string>& words) {
  words.push_back("-ORBendPoint");
  words.push_back(FSSL_init()->has_context() ? "giop:ssl:127.0.0.1:" : "giop:tcp:127.0.0.1:");
  std::vector<char*> argv{const_cast<char*>("ssl_peer")};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// A context whose own chain ends with a copy of a certificate it was not issued by.
void InstallRogueContext(const std::string& dir) {
  FSSL_Manager* manager = FSSL_init();
  auto load = [&](const char* name) { return manager->create_certificate(FSSL_load_file((dir + "/" + name).c_str())); };
  const FSSL_Certificate ca = load("ca.pem");
  const std::string key = dir + "/rogue.key";
  manager->set_context(manager->create_context({load("rogue.pem"), ca}, FSSL_OctetSeq(key.begin(), key.end()),
                                               FSSL_string_to_PassPhrase(ZepTest::TestCertificates::kPassPhrase),
                                               {ca}, std::make_shared<Zeplibhelper400::TrustDecider_impl>(
                                                         FSSL_CertificateSeq{ca}),
                                               FSSL_get_RSA_ciphers()));
  OBProperties::init()->setProperty("ooc.orb.add_iiop_connector", "false");
}

int Serve(CORBA::ORB_ptr orb) {
  CORBA::Object_var root = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var poa = PortableServer::POA::_narrow(root);
  Echo* echo = new Echo(orb);
  PortableServer::ObjectId_var id = poa->activate_object(echo);
  echo->_remove_ref();
  CORBA::Object_var object = poa->id_to_reference(id);
  PortableServer::POAManager_var manager = poa->the_POAManager();
  manager->activate();
  CORBA::String_var ior = orb->object_to_string(object);
  std::cout << ior.in() << std::endl;
  ZepTest::WaitForStdinClosed(kLifetime);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  std::vector<std::string> words(argv + 2, argv + argc);
  const Dunlib400::CParamLineArgs args(argc - 1, argv + 1);
  std::vector<char*> orbArgv;
  int orbArgc = 0;

  OBProperties::init();
  const Dunlib400::SLogCapture capture;
  CORBA::ORB_var orb;
  try {
    if (mode == "rogue") {
      InstallRogueContext(argv[2]);
      orbArgv = OrbArgs(words);
      orbArgc = static_cast<int>(orbArgv.size()) - 1;
      orb = CORBA_ORB_init(orbArgc, orbArgv.data());
    } else {
      Zeplibhelper400::CORBA_Init::AddSocksProperty();
      OCI_Config::Initialize_BeforeORBInit(args, mode == "late" ? OCI_Config::ServerType_None
                                                                : OCI_Config::ServerType_Server);
      orbArgv = OrbArgs(words);
      orbArgc = static_cast<int>(orbArgv.size()) - 1;
      orb = CORBA_ORB_init(orbArgc, orbArgv.data());
      OCI_Config::Initialize_BeforeBOAInit(args);
      CORBA::BOA_var boa = orb->BOA_init(orbArgc, orbArgv.data(), "omniORB4_BOA");
      OCI_Config::Initialize_AfterORBBOAInit_Server(args, orb, boa);
    }
  } catch (const Dunlib400::SIServerException& e) {
    std::string text;
    e.getText().copyTo(text);
    std::cout << "ERROR " << text << std::endl;
    if (!CORBA::is_nil(orb)) orb->destroy();
    return 1;
  } catch (const CORBA::SystemException& e) {
    const std::vector<Dunlib400::STraceRecord> traces = capture.Traces();
    std::string text;
    if (!traces.empty()) traces.back().text.copyTo(text);
    std::cout << "ERROR CORBA::" << e._name() << " " << text << std::endl;
    if (!CORBA::is_nil(orb)) orb->destroy();
    return 1;
  }
  const int rc = Serve(orb);
  orb->destroy();
  return rc;
}
