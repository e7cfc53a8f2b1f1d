#ifndef STANDINCMS_CMSADMINISTRATOR_H
#define STANDINCMS_CMSADMINISTRATOR_H

// The stand-in CMS's "ZEPAdministrator": getServices names the services its
// factory hosts (fixed when it is made); the version operations answer the
// stand-in's texts; the per-service admin objects are not offered
// (zep_abuse).

#include <string>
#include <vector>

#include <omniORB4/CORBA.h>
#include <zepanames.h>

namespace StandInCms {

class CmsAdministrator : public ZEP_ZEPa_ZEPAdministrator_skel {
 public:
  explicit CmsAdministrator(std::vector<std::wstring> services);

  ZEP_SeqNames* getServices() override;
  CORBA::WChar* versionInfo() override;
  CORBA::WChar* getVersion() override;
  ZEP_ZEPa_SeqZEPServiceAdmin* getServicesAdmin() override;
  ZEP_ZEPa_ZEPServiceAdmin_ptr getServiceAdmin(const CORBA::WChar* serviceName) override;
  void free() override;

 private:
  const std::vector<std::wstring> services_;
};

}  // namespace StandInCms

#endif
