#ifndef ZEPFRAMEWORK_IMANAGEDSERVICE_H
#define ZEPFRAMEWORK_IMANAGEDSERVICE_H

// IManagedService: the failover-aware reference to one remote service that
// IServiceMgr::getManagedService hands out, reference counted. After addRef,
// release and the destructor its operations come in this order: getSvc,
// getSvr, getCMS, getURI, getID, getCookie, getHelper, getToken, setID,
// setCookie. All but the two setters are queries.
//
// Service ids: NO_ID ("NO_ID") shares one service among every request of the
// same spec; LB_ID ("LB_ID") does too, but the session may first move the
// request to another server; NEW_ID ("NEW_ID") makes a new service under a
// generated id for every request. Any other id names one instance.
//
// IStubHelper: the per-interface strategy of one managed service:
//   narrow        the typed stub of a service object (a new reference), or nil;
//                 the object stays the caller's
//   releaseStub   gives the stub field up before the service drops it
//   getService    an owning reference to the service, or nil; may complete spec
//   isRecoverable may a call that failed with this exception be retried elsewhere
//   isStateful    true when the service can never move to another server
// IHelperFactory: supplied by the host with each getManagedService call;
// createHelper makes the stub helper whose reference the new service takes over.

#include <omniORB4/CORBA.h>

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zepframework/serverspec.h>

namespace Zeplibhelper400 {

class IManagedService : public Dunlib400::CRefCount {
 public:
  using String = Dunlib400::SWCharString;
  class IStubHelper;
  class IHelperFactory;

  static constexpr const char16_t* NO_ID = u"NO_ID";
  static constexpr const char16_t* LB_ID = u"LB_ID";
  static constexpr const char16_t* NEW_ID = u"NEW_ID";

  virtual String getSvc() const = 0;
  virtual ServerSpec::Ptr getSvr() const = 0;
  virtual String getCMS() const = 0;
  virtual String getURI() const = 0;
  virtual String getID() const = 0;
  virtual String getCookie() const = 0;
  virtual IStubHelper* getHelper() const = 0;
  virtual String getToken() const = 0;
  virtual void setID(const String& id) = 0;
  virtual void setCookie(const String& cookie) = 0;

 protected:
  ~IManagedService() override = default;
};

class IManagedService::IStubHelper : public Dunlib400::CRefCount {
 public:
  using String = Dunlib400::SWCharString;

  virtual CORBA::Object_ptr narrow(CORBA::Object_ptr service) = 0;
  virtual void releaseStub(CORBA::Object_ptr& stub) = 0;
  virtual CORBA::Object_ptr getService(const String& serviceName, ServerSpec::Ptr& spec, const String& userURI,
                                       const String& logonToken) = 0;
  virtual bool isRecoverable(const CORBA::SystemException& e) = 0;
  virtual bool isStateful() = 0;

 protected:
  ~IStubHelper() override = default;
};

class IManagedService::IHelperFactory {
 public:
  // A new helper with one reference, which the caller takes over.
  virtual IStubHelper* createHelper() = 0;

 protected:
  virtual ~IHelperFactory() = default;
};

}  // namespace Zeplibhelper400

#endif
