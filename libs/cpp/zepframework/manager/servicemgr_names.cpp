// ServiceMgr: the caches of the service names each server's factory and its
// administrator list, and getServerServices over them. Each entry is filled
// once under the write lock and never refreshed.

#include "servicemgr.h"

#include <dunlib/jtcthread.h>
#include <dunlib/szepstring.h>
#include <zepanames.h>
#include <zepframework/serverkinds.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "frameworkassert.h"
#include "frameworkmessages.h"
#include "../lock/mrwlockhelper.h"
#include "outofmemory.h"
#include "../handlers/remoteserverobjects.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;

namespace {

constexpr const char* kSource = "ServiceMgr";

using Guard = MRWLockHelper<ServiceMgr>;

bool Cached(const ServiceMgr::NameCache& cache, const IServiceMgr::String& server) {
  return cache.find(server) != cache.end();
}

void Store(ServiceMgr::NameCache& cache, const IServiceMgr::String& server, const ZEP_SeqNames& names) {
  CallOrThrowOutOfMemory([&] {
    // The set is filled locally and moved in at the end, so a name that fails to convert leaves no
    // partial entry. Duplicate names collapse into one. An empty reply still stores an empty set,
    // which Cached counts as present, so that server is not asked again.
    IServiceMgr::NameSet set;
    for (CORBA::ULong i = 0; i < names.length(); ++i) set.insert(Dunlib400::SZEPString::FromWire(names[i].in()));
    cache[server] = std::move(set);
  });
}

// The URI the administrator of a CMS, or of a server of no kind named like one, gets.
IServiceMgr::String AdminURI(const ServerSpec& spec, const IServiceMgr::String& userURI) {
  const IServiceMgr::String kind = spec.getKind();
  // With no kind given, the name decides, and ".aps" may stand anywhere in it: "host.aps" gets the
  // user URI, "host.cache" an empty one. A spec of the CMS kind gets the user URI whatever its
  // name.
  const bool cms = kind == ServerKinds::CMS ||
                   (kind == ServerKinds::UNSPECIFIED && spec.getName().find(u".aps") != IServiceMgr::String::npos);
  return cms ? userURI : IServiceMgr::String();
}

}  // namespace

void ServiceMgr::getFactoryServices(const ServerSpec::Ptr& spec, const String& userURI) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  {
    // The block ends the read lock before the factory is resolved and the write lock taken;
    // holding it further would make the write request throw.
    Guard held(this, Guard::READ);
    if (Cached(m_serviceNames, spec->getName())) return;
  }
  ImplServ_YORVFactory_var factory = getYORVFactory(userURI, spec);
  // Read after the factory is resolved, because the controller was given this same spec object;
  // the key is the name the spec carries by then.
  const String server = spec->getName();
  Guard held(this, Guard::WRITE);
  // Two threads can both miss in the first check; the one that gets the write lock second finds
  // the entry here and skips the remote call. A nil factory stores nothing, so a later call tries
  // again.
  if (Cached(m_serviceNames, server) || CORBA::is_nil(factory)) return;
  try {
    ZEP_SeqNames_var names = factory->getServices();
    Store(m_serviceNames, server, names.in());
  } catch (const ImplServ_YORVFactory::connection_failure& e) {
    // Only connection_failure is translated. CORBA system exceptions pass through as they are, and
    // in either case no entry has been stored.
    throw ZEPFrameworkException(ZEPFrameworkException::FACTORY_CONNECTION_FAILURE, detail::ReasonOf(e).c_str(),
                                detail::kMsgFactoryDown, server.c_str(), spec->getCMS().c_str());
  }
}

bool ServiceMgr::isServiceHosted(const String& serviceName, const ServerSpec::Ptr& spec, const String& userURI) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  getFactoryServices(spec, userURI);
  NameSet names;
  {
    Guard held(this, Guard::READ);
    const auto found = m_serviceNames.find(spec->getName());
    // The set is copied under the lock and searched after it is released. Without an entry, as
    // after a nil factory, the copy stays empty and the answer is false.
    if (found != m_serviceNames.end()) names = CallOrThrowOutOfMemory([&] { return found->second; });
  }
  return names.count(serviceName) != 0;
}

void ServiceMgr::getAdminServices(const ServerSpec::Ptr& spec, const String& userURI) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  {
    Guard held(this, Guard::READ);
    if (Cached(m_adminNames, spec->getName())) return;
  }
  const String adminName(NativeChar_Services::ZEPa_IZEPAdministrator);
  ImplServ_YORVFactory_var factory = getYORVFactory(userURI, spec);
  // isServiceHosted takes the read lock and perhaps the write lock itself, so it has to run before
  // the write lock below. A server that does not list the administrator gets no entry, and this
  // path is taken again on the next call.
  if (CORBA::is_nil(factory) || !isServiceHosted(adminName, spec, userURI)) return;
  const String server = spec->getName();
  Guard held(this, Guard::WRITE);
  if (Cached(m_adminNames, server)) return;
  try {
    const Dunlib400::SZEPString name(adminName);
    const Dunlib400::SZEPString uri(AdminURI(*spec, userURI));
    CORBA::Object_var object = factory->newService(name.wchar(), uri.wchar());
    if (CORBA::is_nil(object)) {
      // Returning without Store leaves the server uncached, so the next call asks for the
      // administrator again; the same holds for a failed narrow.
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"admin service object is null");
      return;
    }
    ZEP_ZEPa_ZEPAdministrator_var admin = ZEP_ZEPa_ZEPAdministrator::_narrow(object);
    if (CORBA::is_nil(admin)) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"failed to narrow admin object");
      return;
    }
    ZEP_SeqNames_var names = admin->getServices();
    Store(m_adminNames, server, names.in());
  } catch (const ImplServ_YORVFactory::connection_failure& e) {
    throw ZEPFrameworkException(ZEPFrameworkException::CMS_DOWN, detail::ReasonOf(e).c_str(), detail::kMsgUnreachable,
                                adminName.c_str(), server.c_str(), spec->getCMS().c_str());
  } catch (const ZEP_zep_abuse& e) {
    throw ZEPFrameworkException(ZEPFrameworkException::SERVER_ERROR,
                                Dunlib400::SZEPString::FromWire(e.details.in()).c_str(), detail::kMsgServerError,
                                server.c_str());
  }
}

void ServiceMgr::getServerServices(const ServerSpec::Ptr& spec, const String& userURI, bool adminOnly,
                                   NameSet& names) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  // Both fills finish before the read lock is taken, since each may need the write lock.
  if (!adminOnly) getFactoryServices(spec, userURI);
  getAdminServices(spec, userURI);
  Guard held(this, Guard::READ);
  const String server = spec->getName();
  CallOrThrowOutOfMemory([&] {
    if (!adminOnly) {
      const auto offered = m_serviceNames.find(server);
      // Assignment drops what the caller had in names, while the administrator's names below are
      // added. Offered {A, B} and admin {B, C} give {A, B, C}; with adminOnly, a caller's {X}
      // becomes {X, B, C}.
      if (offered != m_serviceNames.end()) names = offered->second;
    }
    const auto admin = m_adminNames.find(server);
    if (admin == m_adminNames.end() || admin->second.empty()) {
      // Reached for a missing entry and for an empty one alike; factory names copied above remain
      // in names.
      ZEP_FRAMEWORK_ASSERT(kSource, u"admin.GetCount()!= 0", u"Server should have at least one admin service");
      return;
    }
    names.insert(admin->second.begin(), admin->second.end());
  });
}

}  // namespace Zeplibhelper400
