/*
 * Names a service with its protocol, its id and, when given, a server spec. Copies share that
 * server spec rather than clone it, so a change made to it through one copy is seen by the others.
 */
#include "zepframework/servicespec.h"

namespace Zeplibhelper400 {

ServiceSpec::ServiceSpec(const String& serviceName, const ServerSpec::Ptr& serverSpec, const String& protocol)
    : m_protocol(protocol), m_name(serviceName), m_serverSpec(serverSpec) {}

ServiceSpec::ServiceSpec(const String& serviceName, const String& protocol)
    : m_protocol(protocol), m_name(serviceName) {}

ServiceSpec::ServiceSpec(const ServiceSpec& other)
    : Dunlib400::CRefCount(),
      m_protocol(other.m_protocol),
      m_name(other.m_name),
      m_serverSpec(other.m_serverSpec),
      m_id(other.m_id) {}

ServiceSpec& ServiceSpec::operator=(const ServiceSpec& other) {
  m_protocol = other.m_protocol;
  m_name = other.m_name;
  m_serverSpec = other.m_serverSpec;
  m_id = other.m_id;
  return *this;
}

}  // namespace Zeplibhelper400
