// A caller of killServer(0xFFFF) on a server factory, as a process of its own:
//
//   zepframework_killserver_peer <factory IOR> plain
//   zepframework_killserver_peer <factory IOR> <certificate folder> <certificate> <key>
//
// "plain" calls by plain IIOP, without an SSL context. The other form
// presents the certificate (its key encrypted with the tests' pass phrase)
// and trusts the folder's ca.pem, set up through the plug-in directly, as a
// foreign client would: nothing checks its own certificate's dates. It prints
// "stopped" when killServer returned, else "CORBA::<exception>".

#include <iostream>
#include <memory>
#include <string>

#include <implservnames.h>
#include <orb/fssl.h>
#include <orb/obproperties.h>
#include <orb/orbinit.h>
#include <zeplibhelper/trustdecider.h>

#include "support/testcertificates.h"

namespace {

void InstallContext(const std::string& dir, const std::string& certificate, const std::string& key) {
  FSSL_Manager* manager = FSSL_init();
  auto load = [&](const std::string& name) {
    return manager->create_certificate(FSSL_load_file((dir + "/" + name).c_str()));
  };
  const FSSL_Certificate ca = load("ca.pem");
  const std::string keyPath = dir + "/" + key;
  manager->set_context(manager->create_context(
      {load(certificate)}, FSSL_OctetSeq(keyPath.begin(), keyPath.end()),
      FSSL_string_to_PassPhrase(ZepTest::TestCertificates::kPassPhrase), {ca},
      std::make_shared<Zeplibhelper400::TrustDecider_impl>(FSSL_CertificateSeq{ca}), FSSL_get_RSA_ciphers()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return 2;
  OBProperties::init();
  if (argc == 5) InstallContext(argv[2], argv[3], argv[4]);
  std::string endpoint = FSSL_init()->has_context() ? "giop:ssl:127.0.0.1:" : "giop:tcp:127.0.0.1:";
  const char* orbArgv[] = {"killserver_peer", "-ORBendPoint", endpoint.c_str(), "-ORBclientCallTimeOutPeriod",
                           "10000", "-ORBclientConnectTimeOutPeriod", "10000", nullptr};
  int orbArgc = 7;
  CORBA::ORB_var orb = CORBA_ORB_init(orbArgc, const_cast<char**>(orbArgv));
  try {
    CORBA::Object_var object = orb->string_to_object(argv[1]);
    ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_unchecked_narrow(object);
    factory->killServer(0xFFFF);
    std::cout << "stopped" << std::endl;
  } catch (const CORBA::SystemException& e) {
    std::cout << "CORBA::" << e._name() << std::endl;
  }
  orb->destroy();
  return 0;
}
