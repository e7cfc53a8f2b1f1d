// A host built out of tree against an installed copy of the libraries: reads
// a bag from its text, writes it back, names a factory address and makes a
// failover proxy (libzepproxies).
#include <iostream>
#include <list>

#include <dunlib/szepstring.h>
#include <zep_i_proxy.h>
#include <zeplibhelper/parseior.h>
#include <zeplibhelper/wireob.h>

int main() {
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
