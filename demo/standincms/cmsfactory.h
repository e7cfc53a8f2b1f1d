#ifndef STANDINCMS_CMSFACTORY_H
#define STANDINCMS_CMSFACTORY_H

// The stand-in CMS's server factory: the demo's ServiceFactory that refuses,
// with connection_failure, a request whose user URI names a session the
// stand-in did not open (cmssessions.h). Every request to it is one for the
// CMS kind "aps", which alone is sent the user's URI. A refusal writes the
// line "refused a request of an unknown session".

#include "cmssessions.h"
#include "servicefactory.h"

namespace StandInCms {

class CmsFactory : public ZepDemo::ServiceFactory {
 public:
  CmsFactory(CORBA::ORB_ptr orb, const CmsSessions& sessions);

  CORBA::Object_ptr newService(const CORBA::WChar* serviceName, const CORBA::WChar* userUri) override;
  ImplServ_YORVFactory::SeqObjects* newServices(const ZEP_SeqNames& serviceNames,
                                                const ZEP_SeqNames& userUris) override;

 private:
  void CheckSession(const CORBA::WChar* userUri) const;

  const CmsSessions& sessions_;
};

}  // namespace StandInCms

#endif
