// ServiceMgr: a server's factory and its IOR through the server controller,
// and the request of one service from a factory.

#include "servicemgr.h"

#include <dunlib/jtcthread.h>
#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/propwireobject.h>
#include <zeplibhelper/remotetimeout.h>

#include "outofmemory.h"
#include "../handlers/failedprobes.h"
#include "../handlers/remoteserverobjects.h"
#include "../records/serverbagproperties.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;

namespace {

constexpr const char* kSource = "ServiceMgr";

// The factory as an Ex factory when its reference is one; asks the server nothing.
ImplServ_YORVFactoryEx_ptr AsExFactory(ImplServ_YORVFactory_ptr factory) {
  return dynamic_cast<ImplServ_YORVFactoryEx_ptr>(factory);
}

// The request bag of an Ex factory: the cookie as SI_SERVICE_ID, or nothing
// when the spec names no service instance.
Dunlib400::SAsciiString RequestText(const Dunlib400::SWCharString& cookie) {
  if (cookie.isEmpty() || cookie == IManagedService::NO_ID || cookie == IManagedService::LB_ID) return {};
  return CallOrThrowOutOfMemory([&] {
    const CPropWireObject::Ptr bag(new CPropWireObject());
    bag->SetProperty(detail::kPropServiceId, cookie);
    return bag->MakeURLA(0, 0);
  });
}

// The SI_SERVICE_ID of a reply bag; empty when it carries none or does not read.
Dunlib400::SWCharString ReplyServiceId(const char* reply) {
  if (!reply || !*reply) return {};
  return CallOrThrowOutOfMemory([&] {
    const CPropWireObject::Ptr bag(new CPropWireObject());
    if (!bag->Set(Dunlib400::SAsciiString(reply))) return Dunlib400::SWCharString();
    return detail::TextOf(*bag, detail::kPropServiceId);
  });
}

}  // namespace

IServiceMgr::String ServiceMgr::getYORVFactoryIOR(const ServerSpec::Ptr& spec, const String& userURI) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  STRACE_SOURCE(kSource, 1, u"getYORVFactoryIOR(): spec=%1", spec->toString());
  ServerSpec::Ptr completed = spec;
  return m_controller->getYORVFactoryIOR(completed, userURI);
}

ImplServ_YORVFactory_ptr ServiceMgr::getYORVFactory(const String& userURI, const ServerSpec::Ptr& spec) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  const String ior = getYORVFactoryIOR(spec, userURI);
  if (ior.isEmpty()) return ImplServ_YORVFactory::_nil();
  CORBA::ORB_var orb = getORB();
  if (CORBA::is_nil(orb)) throw CORBA::INITIALIZE(0, CORBA::COMPLETED_NO);
  const Dunlib400::SZEPString text(ior);
  CORBA::Object_var object = orb->string_to_object(text.narrow());
  // The type check asks the server through a reference bounded by P; the
  // factory handed out is the unbounded reference.
  try {
    enum { NONE, PLAIN, EX } type = NONE;
    detail::RunProbe(probeTimeout(), [&](uint32_t timeoutMs) {
      CORBA::Object_var probed = SetTimeoutOnRemoteObject(object, orb, timeoutMs);
      if (!CORBA::is_nil(ImplServ_YORVFactoryEx_var(ImplServ_YORVFactoryEx::_narrow(probed))))
        type = EX;
      else if (!CORBA::is_nil(ImplServ_YORVFactory_var(ImplServ_YORVFactory::_narrow(probed))))
        type = PLAIN;
    });
    if (type == EX) return ImplServ_YORVFactoryEx::_unchecked_narrow(object);
    return type == PLAIN ? ImplServ_YORVFactory::_unchecked_narrow(object) : ImplServ_YORVFactory::_nil();
  } catch (const CORBA::SystemException& e) {
    STRACE_SOURCE(kSource, 1, u"getYORVFactory(): server=%1 of kind=%2 failed its probe, reason=%3", spec->getName(),
                  spec->getKind(), detail::ReasonOf(e));
    invalidateServer(spec, userURI);
    throw;
  }
}

CORBA::Object_ptr ServiceMgr::requestService(ImplServ_YORVFactory_ptr factory, const String& serviceName,
                                             const String& serverURI, const ServerSpec::Ptr& spec) {
  const Dunlib400::SZEPString name(serviceName);
  const Dunlib400::SZEPString uri(serverURI);
  ImplServ_YORVFactoryEx_ptr ex = AsExFactory(factory);
  if (!ex) return factory->newService(name.wchar(), uri.wchar());

  const Dunlib400::SAsciiString request = RequestText(spec->getCookie());
  CORBA::String_var reply;
  CORBA::Object_var service = ex->newServiceEx(name.wchar(), uri.wchar(), request.c_str(), reply.out());
  const String serviceId = ReplyServiceId(reply.in());
  if (!serviceId.isEmpty()) spec->setCookie(serviceId);
  return service._retn();
}

}  // namespace Zeplibhelper400
