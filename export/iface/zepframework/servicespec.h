#ifndef ZEPFRAMEWORK_SERVICESPEC_H
#define ZEPFRAMEWORK_SERVICESPEC_H

// ServiceSpec: a service wanted on a server: the service name, its protocol,
// its id (empty until a factory hands one back) and the ServerSpec of the
// server (may be null). Copies share the ServerSpec.
//
// Reference counted: held by CSmartRefCountPtr, created with one reference.
// A plain value otherwise; not to be changed from two threads at once.
//
//   CSmartRefCountPtr<ServiceSpec> svc(new ServiceSpec(u"InfoStore", serverSpec, u""));

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zepframework/serverspec.h>

namespace Zeplibhelper400 {

class ServiceSpec : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<ServiceSpec>;
  using String = Dunlib400::SWCharString;

  ServiceSpec(const String& serviceName, const ServerSpec::Ptr& serverSpec, const String& protocol);
  ServiceSpec(const String& serviceName, const String& protocol);
  ServiceSpec(const ServiceSpec& other);
  ServiceSpec& operator=(const ServiceSpec& other);

  String getName() const { return m_name; }
  String getProtocol() const { return m_protocol; }
  String getId() const { return m_id; }
  void setServiceName(const String& name) { m_name = name; }
  void setProtocol(const String& protocol) { m_protocol = protocol; }
  void setId(const String& id) { m_id = id; }

  ServerSpec::Ptr getServerSpec() const { return m_serverSpec; }
  void setServerSpec(const ServerSpec::Ptr& spec) { m_serverSpec = spec; }

 protected:
  ~ServiceSpec() override = default;

 private:
  String m_protocol;
  String m_name;
  ServerSpec::Ptr m_serverSpec;
  String m_id;
};

}  // namespace Zeplibhelper400

#endif
