// A host built out of tree against an installed copy of the libraries: reads
// a bag from its text, writes it back, names a factory address and makes a
// failover proxy (libzepproxies). "host ssl" instead runs the start-up stages
// of a server that asks for SSL with no SSL file set, and prints the error.
#include <cstring>
#include <iostream>
#include <list>

#include <dunlib/paramlineargs.h>
#include <dunlib/siserverexception.h>
#include <dunlib/szepstring.h>
#include <orb/obproperties.h>
#include <orb/orbinit.h>
#include <zep_i_proxy.h>
#include <zeplibhelper/ociconfig.h>
#include <zeplibhelper/parseior.h>
#include <zeplibhelper/wireob.h>

namespace {

int StartWithSsl() {
  using Zeplibhelper400::OCI_Config;
  const Dunlib400::CParamLineArgs args(Dunlib400::SWCharString(u"-protocol=ssl"));
  OBProperties::init();
  OCI_Config::Initialize_BeforeORBInit(args, OCI_Config::ServerType_Server);
  const char* argv[] = {"host", "-ORBendPoint", "giop:tcp:127.0.0.1:", nullptr};
  int argc = 3;
  CORBA::ORB_var orb = CORBA_ORB_init(argc, const_cast<char**>(argv));
  OCI_Config::Initialize_BeforeBOAInit(args);
  CORBA::BOA_var boa = orb->BOA_init(argc, const_cast<char**>(argv), "omniORB4_BOA");
  int status = 1;
  try {
    OCI_Config::Initialize_AfterORBBOAInit_Server(args, orb, boa);
  } catch (const Dunlib400::SIServerException& e) {
    std::cout << "host: " << Dunlib400::SZEPString(e.getText()).narrow() << std::endl;
    status = 0;
  }
  orb->destroy();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "ssl") == 0) return StartWithSsl();
  using Zeplibhelper400::CWireObject;
  Dunlib400::CSmartRefCountPtr<CWireObject> bag(new CWireObject(Dunlib400::SAsciiString("3&3=Report,0P")));
  Dunlib400::SWCharString name;
  if (bag->GetPropString(u"SI_NAME", name) != 1) return 1;
  std::cout << "host: SI_NAME " << Dunlib400::SZEPString(name).narrow() << ", text " << bag->MakeURLA().str()
            << std::endl;
  std::list<Dunlib400::CSISocket::Address> addresses;
  try {
    Zeplibhelper400::ParseIOR("not an IOR", addresses);
    return 1;
  } catch (const CORBA::INV_OBJREF&) {
    std::cout << "host: INV_OBJREF" << std::endl;
  }
  const Zeplibhelper400::InfoStoreEx4Proxy proxy{Zeplibhelper400::ManagedService::Ptr()};
  if (proxy.service()) return 1;
  std::cout << "host: a proxy over no service" << std::endl;
  return 0;
}
