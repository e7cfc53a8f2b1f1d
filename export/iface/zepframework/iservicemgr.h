#ifndef ZEPFRAMEWORK_ISERVICEMGR_H
#define ZEPFRAMEWORK_ISERVICEMGR_H

// IServiceMgr: the process's service manager as the framework's classes and
// the hosts see it. Reach it through ServiceMgrFactory::getServiceMgr.
// Reference counted (CRefCount); after addRef, release and the destructor
// its operations come in this order:
//
//   getYORVFactory        the factory of a server that matches the spec (the caller releases it)
//   getYORVFactoryIOR     that factory's IOR
//   getServerServices     the services a server offers (adminOnly: only its administrable ones)
//   getUnmanagedService   a plain stub of a service (the caller releases it)
//   getManagedService     a failover-aware service inside a session; the spec is completed in place
//   removeManagedService  forgets one managed service
//   expireSession         ends the session of a user on a CMS
//   clearServerInfo       drops the cached records of the spec's servers
//   setBootstrapDirectory, setDirectory   where the central servers are found
//   registerHandler       the server handler of a server kind
//   getORB                the manager's ORB, duplicated for the caller
//   getServiceInfo        adds to each server's set in the map the ids of the
//                         services that live sessions hold on that server
//
// Every entry point first adopts the calling thread into the thread library
// (getServiceInfo excepted), so that threads created by the host may call in.
// Any thread may call any operation.

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <implservnames.h>
#include <omniORB4/CORBA.h>
#include <zepframework/imanagedservice.h>
#include <zepframework/serverspec.h>

namespace Zeplibhelper400 {

class ManagedService;
class IDirectory;
class IServerHandler;

class IServiceMgr : public Dunlib400::CRefCount {
 public:
  using String = Dunlib400::SWCharString;
  using NameSet = Dunlib400::SISet<String>;
  using ServiceInfo = Dunlib400::SIMap<String, NameSet*>;

  IServiceMgr() = default;
  IServiceMgr(const IServiceMgr&) = default;
  IServiceMgr& operator=(const IServiceMgr&) = default;

  virtual ImplServ_YORVFactory_ptr getYORVFactory(const String& userURI, const ServerSpec::Ptr& spec) = 0;
  virtual String getYORVFactoryIOR(const ServerSpec::Ptr& spec, const String& userURI) = 0;
  virtual void getServerServices(const ServerSpec::Ptr& spec, const String& userURI, bool adminOnly,
                                 NameSet& names) = 0;
  virtual CORBA::Object_ptr getUnmanagedService(const String& serviceName, const ServerSpec::Ptr& spec,
                                                const String& userURI) = 0;
  virtual Dunlib400::CSmartRefCountPtr<ManagedService> getManagedService(
      const String& serviceId, const String& serviceName, ServerSpec::Ptr& spec, const String& userURI,
      const String& logonToken, IManagedService::IHelperFactory& helperFactory) = 0;
  virtual void removeManagedService(const String& serviceId, const String& serviceName, const ServerSpec::Ptr& spec,
                                    const String& userURI) = 0;
  virtual void expireSession(const String& userURI, const ServerSpec::Ptr& spec) = 0;
  virtual void clearServerInfo(const ServerSpec::Ptr& spec) = 0;
  virtual void setBootstrapDirectory(const Dunlib400::CSmartRefCountPtr<IDirectory>& directory) = 0;
  virtual void setDirectory(const Dunlib400::CSmartRefCountPtr<IDirectory>& directory) = 0;
  virtual void registerHandler(const String& serverKind, const Dunlib400::CSmartRefCountPtr<IServerHandler>& handler) = 0;
  virtual CORBA::ORB_ptr getORB() = 0;
  virtual void getServiceInfo(const ServiceInfo* info) = 0;

 protected:
  ~IServiceMgr() override = default;
};

}  // namespace Zeplibhelper400

#endif
