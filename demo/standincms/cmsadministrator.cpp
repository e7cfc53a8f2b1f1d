/*
 * Answers the administrator calls from a list of service names taken at construction; the list is
 * const, so concurrent calls read it without a lock.
 */
#include "cmsadministrator.h"

#include "cmsrefusal.h"

namespace StandInCms {

CmsAdministrator::CmsAdministrator(std::vector<std::wstring> services) : services_(std::move(services)) {}

ZEP_SeqNames* CmsAdministrator::getServices() {
  ZEP_SeqNames_var names = new ZEP_SeqNames;
  names->length(static_cast<CORBA::ULong>(services_.size()));
  // Assigning a const pointer makes the sequence copy the text, so services_ keeps its own.
  for (CORBA::ULong i = 0; i < names->length(); ++i) names[i] = services_[i].c_str();
  return names._retn();
}

CORBA::WChar* CmsAdministrator::versionInfo() { return CORBA::wstring_dup(L"ZEP stand-in CMS 4.0"); }

CORBA::WChar* CmsAdministrator::getVersion() { return CORBA::wstring_dup(L"4.0.0"); }

ZEP_ZEPa_SeqZEPServiceAdmin* CmsAdministrator::getServicesAdmin() { RefuseOperation(u"getServicesAdmin"); }

ZEP_ZEPa_ZEPServiceAdmin_ptr CmsAdministrator::getServiceAdmin(const CORBA::WChar*) {
  RefuseOperation(u"getServiceAdmin");
}

// Does nothing, so a client's free leaves the servant as it was.
void CmsAdministrator::free() {}

}  // namespace StandInCms
