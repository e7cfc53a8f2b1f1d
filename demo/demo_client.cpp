// The sample client: from the IOR of a server factory it asks the factory for
// its "InfoStore" service, runs one query, prints the info objects that come
// back, and asks the server to stop.
//
//   demo_client <factory IOR> [ORB options]

#include <iostream>
#include <string>

#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <zepinames.h>

namespace {

using Dunlib400::SZEPString;

// Wide wire text as UTF-8 for the terminal.
std::string Text(const CORBA::WChar* wide) {
  return wide ? SZEPString(SZEPString::FromWire(wide)).narrow() : std::string();
}

std::string ValueText(const CORBA_Any& value) {
  const CORBA::WChar* text = nullptr;
  if (value >>= text) return Text(text);
  CORBA::Long number = 0;
  if (value >>= number) return std::to_string(number);
  return "(other type)";
}

void PrintObjects(const ZEP_ZEPi_InfoWireObjects& objects) {
  for (CORBA::ULong i = 0; i < objects.length(); ++i) {
    const ZEP_ZEPi_info_wire_ob& ob = objects[i];
    std::cout << "  " << ob.uid << " \"" << Text(ob.name) << "\" (type " << ob.objType
              << ", parent " << ob.parentId << ")\n";
    for (CORBA::ULong p = 0; p < ob.propBag.length(); ++p)
      std::cout << "      " << Text(ob.propBag[p].name) << " = " << ValueText(ob.propBag[p].value)
                << "\n";
  }
}

int Run(CORBA::ORB_ptr orb, const char* ior) {
  CORBA::Object_var object = orb->string_to_object(ior);
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  if (CORBA::is_nil(factory)) {
    std::cerr << "demo_client: the IOR is not a server factory\n";
    return 1;
  }
  CORBA::WString_var version = factory->versionInfo();
  std::cout << "factory: " << Text(version) << "\n";

  CORBA::Object_var service = factory->newService(L"InfoStore", L"");
  ZEP_ZEPi_InfoStore_var store = ZEP_ZEPi_InfoStore::_narrow(service);
  if (CORBA::is_nil(store)) {
    std::cerr << "demo_client: the factory's InfoStore is not an InfoStore\n";
    return 1;
  }

  const wchar_t* queryText = L"SELECT SI_ID, SI_NAME, SI_DESCRIPTION FROM KX_INFOOBJECTS";
  ZEP_ZEPi_InfoWireObjects_var objects;
  CORBA::Long found = store->query(0, queryText, objects.out());
  std::cout << "query \"" << Text(queryText) << "\": " << found << " objects\n";
  PrintObjects(objects.in());

  store->free();
  try {
    factory->killServer(0);
  } catch (const CORBA::COMM_FAILURE&) {
    // A stopping server may close the connection before its reply has left;
    // run_demo.sh checks that the server itself ended cleanly.
  }
  std::cout << "server asked to stop\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: demo_client <factory IOR> [ORB options]\n";
    return 2;
  }
  try {
    // Every call gives up after 10 s; a typed reference is trusted without
    // asking the server first.
    const char* options[][2] = {{"clientCallTimeOutPeriod", "10000"},
                                {"verifyObjectExistsAndType", "0"},
                                {nullptr, nullptr}};
    CORBA::ORB_var orb = CORBA::ORB_init(argc, argv, "omniORB4", options);
    int result = Run(orb, argv[1]);
    orb->destroy();
    return result;
  } catch (const ImplServ_YORVFactory::connection_failure& e) {
    std::cerr << "demo_client: the factory refused: " << Text(e.reason) << "\n";
  } catch (const ZEP_zep_abuse& e) {
    std::cerr << "demo_client: the InfoStore refused, code " << e.errCode << ": "
              << Text(e.details) << "\n";
  } catch (const CORBA::Exception& e) {
    std::cerr << "demo_client: " << e._name() << "\n";
  }
  return 1;
}
