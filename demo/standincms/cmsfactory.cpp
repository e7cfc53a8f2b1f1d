/*
 * Puts a session check in front of the two calls that hand out services and leaves the hosting
 * itself to ServiceFactory.
 */
#include "cmsfactory.h"

#include <dunlib/szepstring.h>

#include "lineoutput.h"

namespace StandInCms {
namespace {

constexpr CORBA::Short kUnknownSession = 3;

}  // namespace

// The sessions object is kept by reference, so it must outlive the factory.
CmsFactory::CmsFactory(CORBA::ORB_ptr orb, const CmsSessions& sessions)
    : ServiceFactory(orb, L"ZEP stand-in CMS 4.0"), sessions_(sessions) {}

void CmsFactory::CheckSession(const CORBA::WChar* userUri) const {
  // A null URI is put to Admits as an empty text.
  if (sessions_.Admits(Dunlib400::SZEPString::FromWire(userUri ? userUri : L"").view())) return;
  ZepDemo::WriteLine("refused a request of an unknown session");
  throw ImplServ_YORVFactory::connection_failure(kUnknownSession, ZEP::sev_error,
                                                   L"This central server knows no such session");
}

CORBA::Object_ptr CmsFactory::newService(const CORBA::WChar* serviceName, const CORBA::WChar* userUri) {
  CheckSession(userUri);
  return ServiceFactory::newService(serviceName, userUri);
}

ImplServ_YORVFactory::SeqObjects* CmsFactory::newServices(const ZEP_SeqNames& serviceNames,
                                                          const ZEP_SeqNames& userUris) {
  // Every URI is checked before the first service is looked up, so one unknown session refuses the
  // whole call.
  for (CORBA::ULong i = 0; i < userUris.length(); ++i) CheckSession(userUris[i]);
  return ServiceFactory::newServices(serviceNames, userUris);
}

}  // namespace StandInCms
