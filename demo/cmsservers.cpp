/*
 * Prints and collects the servers of one kind that a central server has on record. A socket
 * directory lookup turns the address into the IOR of its factory; the ORB makes that text an
 * object reference, and the factory's newService hands out the InfoStore. A query on the store
 * brings back objects with their property bags as text, which are parsed into bags, printed and
 * appended to the caller's rows. Without an IOR or a store the result is false.
 */
#include "cmsservers.h"

#include <iostream>
#include <string>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <zepframework/abstractserverhandler.h>
#include <zepframework/rawsocketdirectory.h>
#include <zepframework/serverkinds.h>
#include <zepinames.h>
#include <zeplibhelper/propertynames.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/zepframeworkexception.h>

namespace ZepDemo {
namespace {

using Dunlib400::SWCharString;
using Dunlib400::SZEPString;
using namespace Zeplibhelper400;

std::string Narrow(const SWCharString& text) {
  std::string narrow;
  text.copyTo(narrow);
  return narrow;
}

std::string Property(const CWireObject& row, const char16_t* name) {
  SWCharString value;
  return row.GetPropString(name, value) ? Narrow(value) : std::string("-");
}

// The central server's factory IOR through the socket directory; empty on failure.
std::string FactoryIOR(const char16_t* cms) {
  IDirectory::Rows rows;
  // The same address serves as server name and as CMS, because the server sought is the CMS
  // itself.
  const ServerSpec::Ptr spec(new ServerSpec(SWCharString(cms), ServerKinds::CMS, SWCharString(cms)));
  try {
    Dunlib400::MakeRefCounted<RawSocketDirectory>()->find(spec, u"", u"", 0, rows);
  } catch (const ZEPFrameworkException& e) {
    std::cerr << "demo_client: no central server at " << Narrow(cms) << ": " << Narrow(e.details()) << "\n";
    return std::string();
  }
  SWCharString ior;
  int32_t flags = 0;
  // Anything but one row counts as failure; the size is tested first, so rows[0] is not touched
  // when there is none.
  if (rows.size() != 1 || !rows[0]->GetProperty(CWireObject::LookupProperty(WP_SI_SERVER_IOR_W), ior, flags))
    return std::string();
  return Narrow(ior);
}

}  // namespace

bool ListServersOnCms(CORBA::ORB_ptr orb, const char16_t* cms, const char16_t* kind,
                      std::vector<CPropWireObject::Ptr>& rows) {
  const std::string ior = FactoryIOR(cms);
  if (ior.empty()) return false;
  std::cout << "cms at " << Narrow(cms) << ": factory found by RawSocketDirectory\n";

  CORBA::Object_var object = orb->string_to_object(ior.c_str());
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  const SZEPString serviceName{std::u16string_view(NativeChar_Services::ZEPi_IInfoStore)};
  const SZEPString uri{std::u16string_view(AbstractServerHandler::TEMP_URI)};
  CORBA::Object_var service = factory->newService(serviceName.wchar(), uri.wchar());
  ZEP_ZEPi_InfoStoreEx3_var store = ZEP_ZEPi_InfoStoreEx3::_narrow(service);
  // _narrow gives nil when the service does not support this interface.
  if (CORBA::is_nil(store)) return false;

  const SWCharString query = SWCharString(u"SELECT SI_NAME, SI_SERVER_NAME, SI_SERVER_KIND, SI_SERVER_IOR, "
                                          u"SI_SERVER_IS_ALIVE FROM KX_SYSTEMOBJS WHERE "
                                          u"(SI_PARENTID=16 AND SI_SERVER_KIND = '") +
                             kind + u"') ORDER BY SI_NAME ASC";
  ZEP_ZEPi_InfoWireObjects3_var objects;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
  const CORBA::Long count = store->queryEx3(1200, 0, SZEPString(query).wchar(), objects.out(), iterator.out());
  std::cout << "server query on its InfoStore: " << count << " servers of kind \"" << Narrow(kind) << "\"\n";
  // The loop goes by the length of the returned sequence; count is just printed.
  for (CORBA::ULong i = 0; i < objects->length(); ++i) {
    const CPropWireObject::Ptr row(new CPropWireObject());
    row->Set(Dunlib400::SAsciiString(objects[i].propBag.in()));
    rows.push_back(row);
    std::cout << "  " << Narrow(SZEPString::FromWire(objects[i].name.in())) << "  server "
              << Property(*row, WP_SI_SERVER_NAME_W) << ", alive " << Property(*row, WP_SI_SERVER_IS_ALIVE_W) << "\n";
  }
  // The iterator may be nil and is freed before the store that made it. The _var types release
  // this client's references on top of that.
  if (!CORBA::is_nil(iterator)) iterator->free();
  store->free();
  return true;
}

}  // namespace ZepDemo
