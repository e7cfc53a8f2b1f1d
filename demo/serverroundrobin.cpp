/*
 * Turns query rows into servers of an AbstractServerHandler, has it pick repeatedly, and tries out
 * the last pick by fetching a service from it. The rows are changed in place: each bag gains the
 * handler's own name and validity properties before it is added. The handler's bag set then drives
 * the selection, and the chosen bag yields the IOR that leads to the remote factory.
 */
#include "serverroundrobin.h"

#include <iostream>
#include <string>

#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <zepframework/abstractserverhandler.h>
#include <zepinames.h>
#include <zeplibhelper/propertynames.h>
#include <zeplibhelper/servicenames.h>

namespace ZepDemo {
namespace {

using Dunlib400::SWCharString;
using Dunlib400::SZEPString;
using namespace Zeplibhelper400;

constexpr int kPicks = 3;

std::string Narrow(const SWCharString& text) {
  std::string narrow;
  text.copyTo(narrow);
  return narrow;
}

SWCharString Text(const CPropWireObject& bag, int32_t id) {
  SWCharString value;
  int32_t flags = 0;
  return bag.GetProperty(id, value, flags) ? value : SWCharString();
}

}  // namespace

bool PickRoundRobin(CORBA::ORB_ptr orb, const std::vector<CPropWireObject::Ptr>& rows) {
  const int32_t name = CWireObject::LookupProperty(WP_SI_NAME_W);
  AbstractServerHandler::Ptr handler(new AbstractServerHandler());
  for (const CPropWireObject::Ptr& row : rows) {
    // A row without the name property is filed under an empty name, because Text answers an empty
    // string when GetProperty fails.
    row->SetProperty(AbstractServerHandler::SERVER_NAME, Text(*row, name));
    row->SetProperty(AbstractServerHandler::SERVER_VALID, AbstractServerHandler::VALID);
    handler->addServer(row);
  }
  AbstractServerHandler::BagSet servers;
  handler->getServers()->bags(servers);
  if (servers.empty()) return false;

  // Declared outside the loop because the IOR is asked of the last pick: after a, b, a that is a.
  AbstractServerHandler::BagPtr pick;
  std::cout << "round robin over " << servers.size() << " servers: ";
  for (int i = 0; i < kPicks; ++i) {
    pick = handler->selectServer(servers);
    std::cout << (i ? ", " : "") << Narrow(Text(*pick, AbstractServerHandler::SERVER_NAME));
  }
  std::cout << "\n";

  SWCharString ior;
  const ServerSpec::Ptr spec(new ServerSpec(u"", u"", u""));
  if (!handler->getServerIOR(pick, spec, ior)) return false;
  CORBA::Object_var object = orb->string_to_object(SZEPString(ior).narrow());
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  const SZEPString serviceName{std::u16string_view(NativeChar_Services::ZEPi_IInfoStore)};
  CORBA::Object_var service = factory->newService(serviceName.wchar(), L"");
  ZEP_ZEPi_InfoStore_var store = ZEP_ZEPi_InfoStore::_narrow(service);
  // _narrow gives nil when the object is not an InfoStore, which counts as a failure like a
  // missing IOR.
  if (CORBA::is_nil(store)) return false;
  std::cout << "  InfoStore of " << Narrow(Text(*pick, AbstractServerHandler::SERVER_NAME)) << ": handed out\n";
  return true;
}

}  // namespace ZepDemo
